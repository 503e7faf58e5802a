/*
 * Starts a program in a child process with redirected output, polls the child's signal state under
 * /proc, interrupts it and gathers how it ended. The child changes folder before opening errFile,
 * while the parent reads errFile from its own folder, so errFile has to be an absolute path.
 */
#include "tests/support/InterruptedRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace VornTest {

InterruptedRun RunAndInterrupt(const std::string& tool, const std::string& folder,
                               const std::vector<std::string>& arguments, const std::string& errFile) {
    InterruptedRun run;
    std::vector<const char*> argv = {"vorn"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    // A failed fork returns the defaults: status -1, neither listened nor exited.
    if (child < 0) return run;
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!freopen(errFile.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
        execv(tool.c_str(), const_cast<char* const*>(argv.data()));
        // Reached only if execv fails; _exit keeps the copied process from running the parent's
        // exit handlers.
        _exit(127);
    }
    // SIGINT is caught once bit 1 of SigCgt is set.
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    // Gives up after 2000 tries about 1 ms apart; SIGINT is sent either way, and listened tells
    // the cases apart.
    for (int i = 0; i < 2000 && !run.listened; ++i) {
        std::ifstream file(status);
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("SigCgt:", 0) == 0) run.listened = (std::stoull(line.substr(7), nullptr, 16) & 2) != 0;
        }
        if (!run.listened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGINT);
    int result = 0;
    if (waitpid(child, &result, 0) != child) return run;
    run.exited = WIFEXITED(result);
    if (run.exited) run.status = WEXITSTATUS(result);
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace VornTest
