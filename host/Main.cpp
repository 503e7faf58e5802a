// vorn: the command-line host of the component.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/AnalyzeCommand.h"
#include "host/Batch.h"
#include "host/Commands.h"
#include "host/ConsoleProgress.h"
#include "host/OutputFile.h"

using namespace VornHost;

namespace {

// The files the tool writes, each under a temporary name until the end.
struct Outputs {
    explicit Outputs(const Options& options)
        : results(options.output), trace(options.trace), state(FindStateFile(options)) {}
    // analyze saves a folder of states itself.
    static std::string FindStateFile(const Options& options) {
        return options.command == Command::Find ? options.saveState : std::string();
    }
    OutputFile results;
    OutputFile trace;
    OutputFile state;
};

bool OpenOutput(OutputFile& file, const Channels& channels) {
    std::string message;
    if (file.Target().empty() || file.Open(&message)) return true;
    std::fprintf(channels.err, "vorn: %s\n", message.c_str());
    return false;
}

// Points the component's standard output at the trace file or standard
// error and, without --debug, its debugger messages (standard error) at
// nothing; the tool keeps copies of both for itself.
bool SetUpChannels(const Options& options, Outputs& outputs, Channels* channels) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int errCopy = dup(2);
    const int outCopy = dup(1);
    if (errCopy < 0 || outCopy < 0) return false;
    channels->err = fdopen(errCopy, "w");
    if (!channels->err) return false;
    setvbuf(channels->err, nullptr, _IONBF, 0);
    channels->progress = !options.quiet && isatty(errCopy);
    if (!OpenOutput(outputs.results, *channels) || !OpenOutput(outputs.trace, *channels) ||
        !OpenOutput(outputs.state, *channels)) {
        return false;
    }
    if (!options.output.empty()) {
        channels->out = outputs.results.Stream();
        close(outCopy);
    } else {
        channels->out = fdopen(outCopy, "w");
    }
    if (!outputs.state.Target().empty()) channels->state = &outputs.state;
    dup2(options.trace.empty() ? errCopy : outputs.trace.Descriptor(), 1);
    if (!options.debug) {
        const int nothing = open("/dev/null", O_WRONLY);
        if (nothing >= 0) {
            dup2(nothing, 2);
            close(nothing);
        }
    }
    return channels->out != nullptr;
}

// Renames the written files onto their targets; false after the first that fails.
bool CommitOutputs(Outputs& outputs, const Channels& channels) {
    std::fflush(stdout);
    for (OutputFile* file : {&outputs.state, &outputs.trace, &outputs.results}) {
        std::string message;
        if (file->Target().empty() || file->Commit(&message)) continue;
        std::fprintf(channels.err, "vorn: %s\n", message.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    InstallBreakHandler();
    Options options;
    const int parsed = ParseCommandLine(argc, argv, &options);
    if (parsed >= 0) return parsed;
    if (const int refused = CheckBatchOptions(options); refused >= 0) return refused;
    // analyze and demo write their output file themselves, whole or not at all.
    std::string analyzeOutput;
    if (options.command == Command::Analyze || options.command == Command::Demo) analyzeOutput.swap(options.output);
    // The demo shows results only: the component's trace lines go nowhere unless asked for.
    if (options.command == Command::Demo && options.trace.empty()) options.trace = "/dev/null";
    Outputs outputs(options);
    Channels channels;
    if (!SetUpChannels(options, outputs, &channels)) return kExitOutputFailed;

    const bool batch = IsBatch(options);
    int status = batch ? RunBatch(options, channels) : RunCommand(options, channels, analyzeOutput);
    if (status == kExitOutputFailed && !batch && options.command != Command::Analyze &&
        options.command != Command::Demo) {
        std::fprintf(channels.err, "vorn: cannot write the results\n");
    }
    if (options.output.empty() && std::fclose(channels.out) != 0 && status == kExitOk) status = kExitOutputFailed;
    // After a failure or a break every target keeps what it held.
    if (status == kExitOk && !CommitOutputs(outputs, channels)) status = kExitOutputFailed;
    std::fflush(stdout);
    return status;
}
