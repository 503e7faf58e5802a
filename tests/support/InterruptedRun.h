// Runs the tool in a folder and sends it Ctrl-C (SIGINT) as soon as it
// listens for it: the exit status and what it wrote on standard error.
#ifndef VORN_TESTS_SUPPORT_INTERRUPTEDRUN_H
#define VORN_TESTS_SUPPORT_INTERRUPTEDRUN_H

#include <string>
#include <vector>

namespace VornTest {

struct InterruptedRun {
    bool listened = false;  // the tool came to catch SIGINT before it ended
    bool exited = false;    // it ended by exit, not by a signal
    int status = -1;
    std::string err;
};

// `arguments` follow "vorn"; standard output goes to /dev/null, standard
// error to `errFile`.
InterruptedRun RunAndInterrupt(const std::string& tool, const std::string& folder,
                               const std::vector<std::string>& arguments, const std::string& errFile);

}  // namespace VornTest

#endif
