/*
 * Runs one command over several input files on a few threads and prints a table of how each ended.
 * RunBatch gives each input a slot with its result path, the workers draw slot numbers from a
 * shared atomic counter, and RunOne runs the command with its output turned to a file or to
 * memory. CheckBatchOptions must come first: it refuses option sets that RunBatch takes for
 * granted, and it builds names with the same BatchResultPath. A worker touches the slot it drew
 * and no other, and the slots are read after the threads have joined, so no lock guards them.
 */
#include "host/Batch.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "host/ConsoleProgress.h"

namespace VornHost {
namespace {

// A table, like a name not listed here, gets .txt. The chapters form keeps a second part, so
// talk.mkv becomes talk.chapters.txt and does not clash with a table in talk.txt.
const char* Extension(const std::string& format) {
    if (format == "json") return ".json";
    if (format == "csv") return ".csv";
    if (format == "edl") return ".edl";
    if (format == "chapters") return ".chapters.txt";
    return ".txt";
}

const char* StatusText(int status) {
    switch (status) {
        case kExitOk: return "done";
        case kExitAnalysisFailed: return "analysis failed";
        case kExitUsage: return "bad option";
        case kExitBadInput: return "cannot be analysed";
        case kExitUnavailable: return "component missing";
        case kExitOutputFailed: return "result not written";
        case kExitUserBreak: return "stopped";
        default: return "failed";
    }
}

struct FileRun {
    std::string input;
    std::string resultPath;  // empty: results kept in `text` for standard output
    std::string text;
    int status = kExitOk;
};

// One file: the results go to its result file, written whole or not at all,
// or into memory for standard output.
void RunOne(const Options& batch, const Channels& shared, FileRun* run) {
    // A private copy narrowed to one input, because the other workers read the same batch options
    // at the same time.
    Options options = batch;
    options.file = run->input;
    options.files.clear();
    options.quiet = true;
    Channels channels = shared;
    // Bars of several workers would overwrite each other on one line, and one state file cannot
    // hold several scans.
    channels.progress = false;
    channels.state = nullptr;

    if (options.command == Command::Analyze) {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* memory = run->resultPath.empty() ? open_memstream(&buffer, &size) : nullptr;
        channels.out = memory;
        run->status = RunCommand(options, channels, run->resultPath);
        if (memory) {
            // The stream must be closed first: buffer and size are settled by the close, and the
            // buffer is then the caller's to free.
            std::fclose(memory);
            run->text.assign(buffer, size);
            std::free(buffer);
        }
        return;
    }
    if (!run->resultPath.empty()) {
        OutputFile result(run->resultPath);
        std::string message;
        if (!result.Open(&message)) {
            std::fprintf(shared.err, "vorn: %s\n", message.c_str());
            run->status = kExitOutputFailed;
            return;
        }
        channels.out = result.Stream();
        run->status = channels.out ? RunCommand(options, channels, std::string()) : kExitOutputFailed;
        // Commit follows kExitOk alone; after a failed command the result goes out of scope
        // uncommitted.
        if (run->status == kExitOk && !result.Commit(&message)) {
            std::fprintf(shared.err, "vorn: %s\n", message.c_str());
            run->status = kExitOutputFailed;
        }
        return;
    }
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (!memory) {
        run->status = kExitOutputFailed;
        return;
    }
    channels.out = memory;
    run->status = RunCommand(options, channels, std::string());
    std::fclose(memory);
    run->text.assign(buffer, size);
    std::free(buffer);
}

}  // namespace

bool IsBatch(const Options& options) { return options.files.size() > 1 || !options.outputDir.empty(); }

int CheckBatchOptions(const Options& options) {
    if (!IsBatch(options)) return -1;
    for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"--output", &options.output},
                                      {"--plot", &options.plot},
                                      {"--thumbnails", &options.thumbnails},
                                      {"--save-state", &options.saveState},
                                      {"--load-state", &options.loadState}}) {
        if (!value->empty()) {
            std::fprintf(stderr, "vorn: %s takes one file; with several use --output-dir (see vorn --help)\n", name);
            return kExitUsage;
        }
    }
    // Without a folder the texts follow one another under headings; several JSON documents joined
    // that way would no longer parse.
    if (options.outputDir.empty() && options.format != "table") {
        std::fprintf(stderr, "vorn: several files need --output-dir for --format %s (see vorn --help)\n",
                     options.format.c_str());
        return kExitUsage;
    }
    if (options.jobs < 1) {
        std::fprintf(stderr, "vorn: --jobs must be at least 1 (see vorn --help)\n");
        return kExitUsage;
    }
    if (!options.outputDir.empty()) {
        // Maps each result path to the input that claimed it. With JSON, a/talk.wav and b/talk.mp3
        // both give talk.json; emplace keeps the first entry, so place->second is the earlier
        // input. Naming a file twice is refused too.
        std::map<std::string, std::string> targets;
        for (const std::string& input : options.files) {
            const std::string target = BatchResultPath(options, input);
            const auto [place, added] = targets.emplace(target, input);
            if (!added) {
                std::fprintf(stderr, "vorn: '%s' and '%s' would both write '%s'\n", place->second.c_str(),
                             input.c_str(), target.c_str());
                return kExitUsage;
            }
        }
    }
    return -1;
}

std::string BatchResultPath(const Options& options, const std::string& input) {
    // stem drops the folder and just the last extension: in/talk.part1.mkv becomes
    // talk.part1.json.
    const std::filesystem::path name = std::filesystem::path(input).stem().string() + Extension(options.format);
    return (std::filesystem::path(options.outputDir) / name).string();
}

int RunBatch(const Options& options, const Channels& channels) {
    if (!options.outputDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.outputDir, error);
        if (error) {
            std::fprintf(channels.err, "vorn: cannot make the folder '%s': %s\n", options.outputDir.c_str(),
                         error.message().c_str());
            return kExitOutputFailed;
        }
    }
    // Sized once before the threads start, since workers hold pointers into it.
    std::vector<FileRun> runs(options.files.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].input = options.files[i];
        if (!options.outputDir.empty()) runs[i].resultPath = BatchResultPath(options, runs[i].input);
    }

    // Workers take the next file until none is left or Ctrl-C was pressed;
    // a file that was never started counts as stopped.
    std::atomic<size_t> next{0};
    // Not vector<bool>: its flags share bytes, and two workers setting neighbours would race.
    std::vector<unsigned char> started(runs.size(), 0);
    auto work = [&] {
        for (;;) {
            // Each number goes to one worker. The break is tested after the draw, so that file
            // keeps started at 0.
            const size_t index = next.fetch_add(1);
            if (index >= runs.size() || BreakRequested()) return;
            started[index] = 1;
            RunOne(options, channels, &runs[index]);
            if (channels.progress) {
                std::fprintf(channels.err, "vorn: %s: %s\n", runs[index].input.c_str(), StatusText(runs[index].status));
            }
        }
    };
    // The calling thread is one of the workers: 8 jobs for 3 files make 3 workers and 2 new
    // threads.
    const size_t workers = std::min<size_t>(static_cast<size_t>(options.jobs), runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();

    int worst = kExitOk;
    size_t width = 4;
    for (const FileRun& run : runs) width = std::max(width, run.input.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        if (!started[i]) runs[i].status = kExitUserBreak;
        // Worst means the highest status number, so the numbering of the exit codes decides which
        // failure wins.
        worst = std::max(worst, runs[i].status);
        if (runs[i].resultPath.empty() && !runs[i].text.empty()) {
            std::fprintf(channels.out, "== %s\n%s\n", runs[i].input.c_str(), runs[i].text.c_str());
        }
    }
    std::fprintf(channels.out, "%-*s  %6s  %s\n", static_cast<int>(width), "file", "status", "result");
    for (const FileRun& run : runs) {
        const std::string where = run.status == kExitOk && !run.resultPath.empty() ? run.resultPath : "";
        std::fprintf(channels.out, "%-*s  %6d  %s%s%s\n", static_cast<int>(width), run.input.c_str(), run.status,
                     StatusText(run.status), where.empty() ? "" : ": ", where.c_str());
    }
    return worst;
}

}  // namespace VornHost
