#include <cstdio>
#include <string>

#include "platform/DebugOutput.h"
#include "platform/VornString.h"

namespace VornPlatform {

// POSIX systems have no debugger channel; standard error stands in for it,
// one message a line. A host that does not want the messages points its
// file descriptor 2 elsewhere.
void SystemDebugOutput(const VornCom::VornChar* text) {
    const std::string line = ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace VornPlatform
