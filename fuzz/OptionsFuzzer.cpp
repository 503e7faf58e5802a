// The tool's command line: any words, parsed as the tool parses them,
// without running a command.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/Options.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Help and usage lines go nowhere; the fuzzer reports on its own descriptor.
    const int nothing = open("/dev/null", O_WRONLY);
    if (nothing >= 0) {
        dup2(nothing, 1);
        close(nothing);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Words separated by zero bytes or line breaks, after the program's name.
    std::vector<std::string> words = {"vorn"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 || data[i] == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty()) words.push_back(word);
    if (words.size() > 64) return 0;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    VornHost::Options options;
    const int status = VornHost::ParseCommandLine(static_cast<int>(words.size()), argv.data(), &options);
    if (status != -1 && status != VornHost::kExitOk && status != VornHost::kExitUsage) std::abort();
    if (status == -1) {
        // What the parser lets through is what the commands rely on.
        const auto within = [](double seconds) {
            return std::isfinite(seconds) && seconds >= 0.0 && seconds <= VornHost::kMaxRegionSeconds;
        };
        if (!within(options.startSeconds)) std::abort();
        if (options.endSeconds && (!within(*options.endSeconds) || *options.endSeconds <= options.startSeconds)) {
            std::abort();
        }
        if (options.sensitivity && !(*options.sensitivity >= 0.0)) std::abort();
        if (options.mode < 0 || options.mode > 2) std::abort();
        if (options.command == VornHost::Command::Find && options.files.empty() && options.loadState.empty()) {
            std::abort();
        }
        // One recording is the command's file; several are a batch.
        if (options.files.size() == 1 && options.file != options.files.front()) std::abort();
        if (options.files.size() != 1 && !options.file.empty()) std::abort();
    }
    return 0;
}
