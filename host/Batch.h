// Several recordings in one run: `--jobs N` analyses N at a time (the
// component's objects share nothing), `--output-dir DIR` writes one result
// file per input, and a summary lists each file with its status.
#ifndef VORN_HOST_BATCH_H
#define VORN_HOST_BATCH_H

#include <string>
#include <vector>

#include "host/Commands.h"

namespace VornHost {

// Whether the command line names a batch rather than one file.
bool IsBatch(const Options& options);

// Checks the options a batch cannot take and the result names it would
// write. Returns -1 to go on or kExitUsage (one line on standard error).
int CheckBatchOptions(const Options& options);

// The result file of `input` in the output folder: its name without the
// extension, with the format's extension.
std::string BatchResultPath(const Options& options, const std::string& input);

// Runs the command on every file, never stopping at a failing one, and
// prints the summary table on channels.out. Returns the worst status.
int RunBatch(const Options& options, const Channels& channels);

}  // namespace VornHost

#endif
