// The commands of the tool.
#ifndef VORN_HOST_HOSTCOMMANDS_H
#define VORN_HOST_HOSTCOMMANDS_H

#include <cstdio>
#include <string>

#include "host/Options.h"
#include "host/OutputFile.h"
#include "host/Results.h"

namespace VornHost {

// Where the tool writes. The component's trace lines (its standard output)
// and debugger messages (its standard error) are pointed elsewhere, so that
// they never mix with the results.
struct Channels {
    std::FILE* out = nullptr;   // the results
    std::FILE* err = nullptr;   // the tool's messages and the progress bar
    bool progress = false;      // draw the progress bar on err
    OutputFile* state = nullptr;  // --save-state, committed by the caller after success
};

// Each returns an exit status; the results are also left in *result.
int RunFind(const Options& options, const Channels& channels, FindResult* result);
int RunBeats(const Options& options, const Channels& channels, BeatResult* result);
int RunDemo(const Options& options, const Channels& channels);

// Runs the command of `options` on options.file and writes its results:
// find and beats to channels.out (and --plot), analyze and demo to
// `resultFile` themselves, whole or not at all (empty: channels.out).
int RunCommand(Options options, const Channels& channels, const std::string& resultFile);

}  // namespace VornHost

#endif
