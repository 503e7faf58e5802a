/*
 * Turns parsed options into an analysis, its output files and an exit status. RunAnalysis fills
 * one AnalysisResult, either by a pass over the recording or from saved states, and RunAnalyze
 * hands that result on to the thumbnails and then to WriteAnalysis. A step that fails prints its
 * line on the error channel and returns its status, so the later steps do not run. The thumbnails
 * come before the timeline because the timeline links to them.
 */
#include "host/AnalyzeCommand.h"

#include "host/OutputFile.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "analysis/output/ResultWriter.h"
#include "analysis/pass/AnalysisPass.h"
#include "analysis/stages/StageSet.h"
#include "analysis/stages/StageState.h"
#include "host/ConsoleProgress.h"
#include "host/Libraries.h"
#include "host/ShotThumbnails.h"

namespace VornHost {

using namespace vorn::analysis;

namespace {

// Failed, and a value outside the enumeration, leave the switch and end as kExitAnalysisFailed.
// There is no default label, so a compiler can warn when a new status is not mapped.
int ExitStatusOf(PassStatus status) {
    switch (status) {
        case PassStatus::Ok: return kExitOk;
        case PassStatus::UserBreak: return kExitUserBreak;
        case PassStatus::BadRegion: return kExitUsage;
        case PassStatus::BadInput: return kExitBadInput;
        case PassStatus::Unavailable: return kExitUnavailable;
        case PassStatus::OutputFailed: return kExitOutputFailed;
        case PassStatus::BadOptions: return kExitUsage;
        case PassStatus::Failed: break;
    }
    return kExitAnalysisFailed;
}

// Writes through `write` into `path` whole or not at all; false on failure.
template <class Write>
bool WriteWhole(const std::string& path, Write write) {
    // Commit is reached only when the stream opened and `write` succeeded; otherwise the file is
    // dropped uncommitted. The detailed message stays here, as the callers print a line of their
    // own.
    OutputFile file(path);
    std::string message;
    std::FILE* stream = file.Open(&message) ? file.Stream() : nullptr;
    return stream && write(stream) && file.Commit(&message);
}

}  // namespace

// An option that was not given leaves the default of StageOptions in place. Ranges are not tested
// here; RunAnalysis does that with Check.
StageOptions StageOptionsOf(const Options& options) {
    StageOptions stages;
    if (options.tempoMinBpm) stages.beats.tempoMinBpm = *options.tempoMinBpm;
    if (options.tempoMaxBpm) stages.beats.tempoMaxBpm = *options.tempoMaxBpm;
    if (options.minSpot) stages.breaks.minSpot = *options.minSpot;
    if (options.maxSpot) stages.breaks.maxSpot = *options.maxSpot;
    if (options.minBreak) stages.breaks.minBreak = *options.minBreak;
    return stages;
}

int RunAnalysis(const Options& options, const Channels& channels, AnalysisResult* result) {
    // Declared before the pass, which uses its factory and manager, so it is destroyed after the
    // pass.
    Libraries libraries;
    std::string message;
    if (!libraries.Load(&message)) {
        std::fprintf(channels.err, "vorn: %s\n", message.c_str());
        return kExitUnavailable;
    }
    PassOptions passOptions;
    passOptions.start = FromSeconds(options.startSeconds);
    // Without an end the default of PassOptions stands.
    if (options.endSeconds) passOptions.end = FromSeconds(*options.endSeconds);
    passOptions.finderSensitivity = options.finderSensitivity;
    passOptions.blackThreshold = options.blackThreshold;
    passOptions.sceneThreshold = options.sceneThreshold;
    passOptions.contentSensitivity = options.contentSensitivity;
    passOptions.beatSensitivity = options.beatSensitivity;
    passOptions.saveStateDir = options.saveState;
    passOptions.stages = !options.raw;
    passOptions.stageOptions = StageOptionsOf(options);
    // The stage settings are tested only when the stages will run, so a raw analysis is not
    // refused over a setting it does not use. This comes before any decoding.
    if (!options.raw) {
        const std::string fault = passOptions.stageOptions.Check();
        if (!fault.empty()) {
            std::fprintf(channels.err, "vorn: %s (see vorn analyze --help)\n", fault.c_str());
            return kExitUsage;
        }
    }
    AnalysisPass pass({libraries.ComponentFactory(), libraries.Manager()}, passOptions);

    PassOutcome outcome;
    if (!options.loadState.empty()) {
        outcome = pass.LoadState(options.loadState, result);
        // Loaded beats are not computed again, so a different sensitivity on the command line has
        // no effect; the note says so and the status stays Ok.
        if (outcome.ok() && options.beatSensitivity && *options.beatSensitivity != result->parameters.beatSensitivity) {
            std::fprintf(channels.err, "vorn: the saved beats keep their sensitivity %.3f\n",
                         result->parameters.beatSensitivity);
        }
        // `asked` holds the defaults for options that were not given, so states saved with other
        // settings bring up the note even when the command line names none.
        const StageParameters asked = StageParametersOf(passOptions.stageOptions);
        const StageParameters& saved = result->stages.parameters;
        if (outcome.ok() && result->stages.present &&
            (asked.tempoMinBpm != saved.tempoMinBpm || asked.tempoMaxBpm != saved.tempoMaxBpm ||
             asked.minSpot != saved.minSpot || asked.maxSpot != saved.maxSpot || asked.minBreak != saved.minBreak)) {
            std::fprintf(channels.err, "vorn: the saved stage lists keep their settings (tempo range %g:%g, "
                                       "--min-spot %g, --max-spot %g, --min-break %g)\n",
                         saved.tempoMinBpm, saved.tempoMaxBpm, saved.minSpot, saved.maxSpot, saved.minBreak);
        }
        // Not an error: the result is still usable without the stage lists, though RunAnalyze will
        // refuse thumbnails for it.
        if (outcome.ok() && passOptions.stages && !result->stages.present) {
            std::fprintf(channels.err, "vorn: the states hold no stage lists (%s): the component's lists only\n",
                         kStageStateFile);
        }
    } else {
        // A null stream stands for progress switched off, so the pass gets a progress object
        // either way.
        ConsoleProgress progress(channels.progress ? channels.err : nullptr);
        progress.Begin("analyze");
        outcome = pass.Run(options.file, &progress, result);
        // Called on failure as well, before any further line goes to the same channel.
        progress.Finish();
        if (outcome.ok() && result->silentAudio) {
            std::fprintf(channels.err,
                         "vorn: '%s' has no audio stream: analysed with silence in its place (no beats, no audio "
                         "evidence)\n",
                         options.file.c_str());
        }
    }
    // Serves both ways of filling the result, so a failed load and a failed pass are reported
    // alike.
    if (!outcome.ok()) {
        std::fprintf(channels.err, "vorn: %s\n", outcome.message.c_str());
        return ExitStatusOf(outcome.status);
    }
    return kExitOk;
}

int RunAnalyze(const Options& options, const Channels& channels, const std::string& output) {
    AnalysisResult result;
    const int status = RunAnalysis(options, channels, &result);
    if (status != kExitOk) return status;
    if (!options.thumbnails.empty()) {
        // Thumbnails are made from the shots, which only the stages supply. Loaded states without
        // stage lists end here as well as --raw does.
        if (!result.stages.present) {
            std::fprintf(channels.err, "vorn: --thumbnails needs the shots of the stages (not --raw)\n");
            return kExitUsage;
        }
        // Loaded anew because the libraries of RunAnalysis were local to it and are gone by now.
        Libraries libraries;
        std::string message;
        if (!libraries.Load(&message)) {
            std::fprintf(channels.err, "vorn: %s\n", message.c_str());
            return kExitUnavailable;
        }
        if (!WriteShotThumbnails(libraries, result, options.thumbnails, &message)) {
            std::fprintf(channels.err, "vorn: thumbnails: %s\n", message.c_str());
            return kExitOutputFailed;
        }
    }
    // The cut list option takes precedence over a format given beside it.
    return WriteAnalysis(result, options.cutList ? "cutlist" : options.format, output, options.plot, channels,
                         options.thumbnails);
}

int WriteAnalysis(const AnalysisResult& result, const std::string& format, const std::string& output,
                  const std::string& plot, const Channels& channels, const std::string& thumbnails) {
    // One writer for both destinations, so a file and the stream get the same results.
    const auto results = [&](std::FILE* out) { return WriteResult(result, format, out); };
    // With neither an output path nor a stream the results are skipped without an error, and the
    // timeline can still be written.
    const bool toStream = output.empty() && channels.out;
    if ((toStream && !results(channels.out)) || (!output.empty() && !WriteWhole(output, results))) {
        std::fprintf(channels.err, "vorn: cannot write '%s'\n", output.empty() ? "standard output" : output.c_str());
        return kExitOutputFailed;
    }
    // The plot links the thumbnails by a path from its own folder.
    std::string links;
    // A plot at /a/out/p.html with thumbnails in /a/shots gets the link ../shots. Both paths are
    // made absolute first, since a relative and an absolute one cannot be compared. When no
    // relative path comes out, the folder is used as given.
    if (!thumbnails.empty()) {
        std::error_code failed;
        const std::filesystem::path from = std::filesystem::absolute(plot, failed).parent_path();
        links = std::filesystem::absolute(thumbnails, failed).lexically_relative(from).generic_string();
        if (links.empty()) links = thumbnails;
    }
    // Written last: if this fails, the results written above stay in place although the status
    // reports a failure.
    if (!plot.empty() && !WriteWhole(plot, [&](std::FILE* out) { return WriteTimeline(result, out, links); })) {
        std::fprintf(channels.err, "vorn: cannot write '%s'\n", plot.c_str());
        return kExitOutputFailed;
    }
    return kExitOk;
}

}  // namespace VornHost
