// vorn: the command-line host of the component.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/AnalyzeCommand.h"
#include "host/Commands.h"
#include "host/ConsoleProgress.h"

using namespace VornHost;

namespace {

// Points the component's standard output at the trace file or standard
// error and, without --debug, its debugger messages (standard error) at
// nothing; the tool keeps copies of both for itself.
bool SetUpChannels(const Options& options, Channels* channels) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int errCopy = dup(2);
    const int outCopy = dup(1);
    if (errCopy < 0 || outCopy < 0) return false;
    channels->err = fdopen(errCopy, "w");
    if (!channels->err) return false;
    setvbuf(channels->err, nullptr, _IONBF, 0);
    channels->progress = !options.quiet && isatty(errCopy);
    if (!options.output.empty()) {
        channels->out = std::fopen(options.output.c_str(), "wb");
        close(outCopy);
        if (!channels->out) {
            std::fprintf(channels->err, "vorn: cannot write '%s'\n", options.output.c_str());
            return false;
        }
    } else {
        channels->out = fdopen(outCopy, "w");
    }
    int trace = errCopy;
    if (!options.trace.empty()) {
        trace = open(options.trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (trace < 0) {
            std::fprintf(channels->err, "vorn: cannot write '%s'\n", options.trace.c_str());
            return false;
        }
    }
    dup2(trace, 1);
    if (trace != errCopy) close(trace);
    if (!options.debug) {
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) {
            dup2(nothing, 2);
            close(nothing);
        }
    }
    return channels->out != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    InstallBreakHandler();
    Options options;
    const int parsed = ParseCommandLine(argc, argv, &options);
    if (parsed >= 0) return parsed;
    // analyze and demo write their output file themselves, whole or not at all.
    std::string analyzeOutput;
    if (options.command == Command::Analyze || options.command == Command::Demo) analyzeOutput.swap(options.output);
    // The demo shows results only: the component's trace lines go nowhere unless asked for.
    if (options.command == Command::Demo && options.trace.empty()) options.trace = "/dev/null";
    Channels channels;
    if (!SetUpChannels(options, &channels)) return kExitOutputFailed;

    int status = kExitOk;
    if (options.command == Command::Analyze) {
        status = RunAnalyze(options, channels, analyzeOutput);
    } else if (options.command == Command::Demo) {
        options.output = analyzeOutput;
        status = RunDemo(options, channels);
    } else if (options.command == Command::Beats) {
        BeatResult result;
        status = RunBeats(options, channels, &result);
        if (status == kExitOk && !WriteBeats(result, options.format, channels.out)) status = kExitOutputFailed;
        if (status == kExitOk && !options.plot.empty() && !WritePlot(options.plot, nullptr, &result)) {
            status = kExitOutputFailed;
        }
    } else {
        FindResult result;
        status = RunFind(options, channels, &result);
        if (status == kExitOk && !WriteFind(result, options.format, channels.out)) status = kExitOutputFailed;
        if (status == kExitOk && !options.plot.empty() && !WritePlot(options.plot, &result, nullptr)) {
            status = kExitOutputFailed;
        }
    }
    if (status == kExitOutputFailed && options.command != Command::Analyze && options.command != Command::Demo) {
        std::fprintf(channels.err, "vorn: cannot write the results\n");
    }
    if (std::fclose(channels.out) != 0 && status == kExitOk) status = kExitOutputFailed;
    std::fflush(stdout);
    return status;
}
