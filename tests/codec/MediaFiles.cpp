/*
 * Runs ffmpeg through the shell and reduces the exit status to a bool; arguments are inserted
 * unquoted, so callers do their own quoting.
 */
#include "MediaFiles.h"

#include <cstdlib>

namespace VornTest {

bool Ffmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -y -hide_banner -loglevel error " + arguments + " </dev/null";
    return std::system(command.c_str()) == 0;
}

// A pipeline's exit status is that of its last command, so the result is whether grep found the
// heading line, not how ffmpeg exited.
bool HasEncoder(const std::string& name) {
    const std::string command = "ffmpeg -hide_banner -h encoder=" + name + " 2>/dev/null | grep -q '^Encoder '";
    return std::system(command.c_str()) == 0;
}

}  // namespace VornTest
