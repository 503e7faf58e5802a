/*
 * Turns the command line into an Options object, or into an exit code when the program should end
 * at once. ParseCommandLine declares four subcommands with CLI11, the helpers adding the option
 * groups they share, and binds them to the fields of one Options. CLI11 checks single values while
 * parsing; rules that join several options, and the ranges of the numeric ones, are tested
 * afterwards. The first broken rule prints one line to standard error and gives kExitUsage, and -1
 * tells the caller to go on.
 */
#include "host/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

namespace VornHost {
namespace {

// The bindings refer to the fields of options, which are written only when the command line is
// parsed. Pass formats as false for a command that declares its own --output, because CLI11 throws
// when the same option name is added twice to one command.
void AddOutputOptions(CLI::App* command, Options* options, bool formats) {
    if (formats) {
        command->add_option("--format", options->format, "Output format")
            ->check(CLI::IsMember({"table", "json", "csv", "edl", "chapters"}))
            ->capture_default_str();
        command->add_option("--output", options->output, "Write the results to this file instead of standard output");
    }
    command->add_option("--trace", options->trace,
                        "Write the component's trace lines to this file (default: standard error)");
    command->add_option("--plot", options->plot, "Draw a timeline of the results into this SVG file");
    command->add_flag("--debug", options->debug, "Show the component's debugger messages on standard error");
    command->add_flag("--quiet", options->quiet, "No progress bar");
}

// Several recordings at once.
void AddBatchOptions(CLI::App* command, Options* options) {
    // PositiveNumber refuses 0 and negative counts during parsing, so no later test of jobs is
    // needed here.
    command->add_option("--jobs", options->jobs, "With several files: how many to analyse at a time")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    command->add_option("--output-dir", options->outputDir,
                        "One result file per recording in this folder (NAME.json, NAME.csv, ...)");
}

void AddRegionOptions(CLI::App* command, Options* options) {
    // Only the binding happens here; the range and the order of the two times are tested at the
    // end of ParseCommandLine.
    command->add_option("--start", options->startSeconds, "Start of the region in seconds")->capture_default_str();
    command->add_option("--end", options->endSeconds, "End of the region in seconds (default: the file's duration)");
}

// A time in seconds that a count of 100 ns holds: finite, from 0 to 2^63 - 1 units.
bool IsRegionTime(double seconds) { return std::isfinite(seconds) && seconds >= 0.0 && seconds <= kMaxRegionSeconds; }

void AddAnalyzeOptions(CLI::App* command, Options* options) {
    // Not marked as required, because --load-state can take the place of a recording;
    // ParseCommandLine tests for one of the two after parsing.
    command->add_option("FILE", options->files, "The recordings (none with --load-state)");
    // The sensitivities and thresholds are optional values: one that is not given stays unset,
    // which keeps it apart from an explicit 0.
    command->add_option("--finder-sensitivity", options->finderSensitivity,
                        "Sensitivity of the content finder's segments (default: its default parameter, 0.5)");
    command->add_option("--black-threshold", options->blackThreshold,
                        "Mean luminance below which pictures are black (default: the detector's, 20)");
    command->add_option("--scene-threshold", options->sceneThreshold,
                        "Sensitivity of the scene detector (default: the detector's, 2)");
    command->add_option("--content-sensitivity", options->contentSensitivity,
                        "Sensitivity of the content detector (default: the detector's, 0.5)");
    command->add_option("--beat-sensitivity", options->beatSensitivity,
                        "Sensitivity of the beat picking; higher keeps only stronger beats (default: 0.5)");
    command->add_option("--save-state", options->saveState,
                        "Save the finder's and the analyzer's state, the beats and the stages' lists into this folder");
    command->add_option("--load-state", options->loadState,
                        "Take every list from the states in this folder instead of decoding");
    command->add_option("--min-spot", options->minSpot, "Shortest advertising spot in seconds (default: 5)");
    command->add_option("--max-spot", options->maxSpot,
                        "Longest advertising spot in seconds; longer stretches speak for programme (default: 90)");
    command->add_option("--min-break", options->minBreak, "Shortest advertising break in seconds (default: 20)");
    command->add_flag("--cut-list", options->cutList,
                      "Print the programme parts as 'start end' lines in seconds instead of the results");
    command->add_option("--thumbnails", options->thumbnails, "Write one small JPEG picture per shot into this folder");
}

// The analysis layer's stages beside the component's lists.
void AddStageOptions(CLI::App* command, Options* options, std::string* tempoRange) {
    command->add_flag("--raw", options->raw, "Only the component's own lists, as they print without the stages");
    // The range is kept as text in the caller's string and split by ParseTempoRange after parsing,
    // since it holds two numbers in one argument.
    command->add_option("--tempo-range", *tempoRange,
                        "Tempo range MIN:MAX in BPM of the beat stage, at least an octave (default: 60:200)");
}

// "MIN:MAX" into the options; false when it is not two numbers.
bool ParseTempoRange(const std::string& text, Options* options) {
    // The first colon splits the text: "60:200" gives "60" and "200". A second colon ends up in
    // the upper part and is refused there, as in "60:200:1".
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    try {
        size_t used = 0;
        const std::string low = text.substr(0, colon);
        const std::string high = text.substr(colon + 1);
        const double minimum = std::stod(low, &used);
        // std::stod stops at the first character that is not part of a number, so the count it
        // used must equal the whole length. "60x" uses 2 of 3 characters and fails.
        if (used != low.size()) return false;
        const double maximum = std::stod(high, &used);
        if (used != high.size()) return false;
        // Both fields are written only after both numbers have parsed, so a refused text leaves
        // the options as they were.
        options->tempoMinBpm = minimum;
        options->tempoMaxBpm = maximum;
    } catch (const std::exception&) {
        // std::stod throws on an empty or non-numeric part and on a value out of range, so ":200"
        // ends here.
        return false;
    }
    return true;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, Options* options) {
    CLI::App app{"vorn: finds programme content, pauses, advertising blocks, tempo and beats in recordings.",
                 "vorn"};
    // Exactly one subcommand must be given; none at all is a parse error and ends with kExitUsage.
    // The choice of the command after parsing relies on this.
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("vorn ") + VORN_VERSION);

    CLI::App* find = app.add_subcommand("find", "Find the content segments of a recording and rate them");
    // All four subcommands bind to the same Options, and files, sensitivity, saveState and others
    // serve more than one of them. This is harmless because a run selects a single subcommand.
    find->add_option("FILE", options->files, "The recordings (none with --load-state)");
    find->add_option("--framework", options->framework, "What to scan: audio, video or av (audio and video)")
        ->check(CLI::IsMember({"audio", "video", "av"}))
        ->capture_default_str();
    find->add_option("--sensitivity", options->sensitivity,
                     "Sensitivity of the segment finding (default: the finder's default parameter, 0.5)");
    find->add_option("--mode", options->mode,
                     "0: segments rated by length, 1: ratings smoothed, 2: equal neighbours merged")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    AddRegionOptions(find, options);
    find->add_option("--save-state", options->saveState, "Save the scan into this state file");
    find->add_option("--load-state", options->loadState, "Take the scan from this state file instead of decoding");
    AddOutputOptions(find, options, true);
    AddBatchOptions(find, options);

    CLI::App* beats = app.add_subcommand("beats", "Find the tempo segments and the beats of a recording");
    // beats has no --load-state, so CLI11 itself can insist on a recording.
    beats->add_option("FILE", options->files, "The recordings")->required();
    beats->add_option("--sensitivity", options->sensitivity,
                      "Sensitivity of the beat picking; higher keeps only stronger beats (default: 0.5)");
    // Shared by beats and analyze. It is declared in this function because the options hold a
    // reference to it until the parse has run.
    std::string tempoRange;
    AddStageOptions(beats, options, &tempoRange);
    AddRegionOptions(beats, options);
    AddOutputOptions(beats, options, true);
    AddBatchOptions(beats, options);

    CLI::App* analyze = app.add_subcommand(
        "analyze", "Run every detector of the component on one decoding of a recording");
    AddAnalyzeOptions(analyze, options);
    AddStageOptions(analyze, options, &tempoRange);
    AddRegionOptions(analyze, options);
    AddOutputOptions(analyze, options, true);
    AddBatchOptions(analyze, options);

    CLI::App* demo = app.add_subcommand(
        "demo", "Generate a recording of known structure, run analyze on it and compare");
    demo->add_option("--keep", options->keep, "Write the recording into this folder and keep it");
    demo->add_option("--output", options->output, "Write every list found, as JSON, into this file");
    // The demo has no choice of format and has just declared --output with its own help text,
    // hence false.
    AddOutputOptions(demo, options, false);

    try {
        // The help and version exceptions derive from CLI::ParseError, so their handlers must
        // stand before the general one; otherwise asking for help would no longer print it.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return kExitOk;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), stdout);
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        // CLI11 also reports some successful endings as a ParseError with exit code 0, and these
        // must not be printed as usage errors.
        if (error.get_exit_code() == 0) return kExitOk;
        std::fprintf(stderr, "vorn: %s (see vorn --help)\n", error.what());
        return kExitUsage;
    }
    // An empty text means that the option was not given, and the tempo fields then keep their
    // defaults.
    if (!tempoRange.empty() && !ParseTempoRange(tempoRange, options)) {
        std::fprintf(stderr, "vorn: --tempo-range takes MIN:MAX in BPM, e.g. 60:200 (see vorn --help)\n");
        return kExitUsage;
    }
    // file is filled for exactly one recording. With none or several it keeps its previous value,
    // and files is the list to use.
    if (options->files.size() == 1) options->file = options->files.front();
    // Find needs no test of its own: one of the four subcommands has been parsed, so it is what
    // remains when the other three were not.
    options->command = beats->parsed()     ? Command::Beats
                       : demo->parsed()    ? Command::Demo
                       : analyze->parsed() ? Command::Analyze
                                           : Command::Find;
    if (options->command == Command::Analyze && options->files.empty() && options->loadState.empty()) {
        std::fprintf(stderr, "vorn: analyze needs a FILE or --load-state (see vorn analyze --help)\n");
        return kExitUsage;
    }
    // Walks over pointers to the optional values so that one test serves all five; a parameter
    // that was not given is skipped.
    for (const std::optional<double>* parameter : {&options->blackThreshold, &options->sceneThreshold,
                                                   &options->contentSensitivity, &options->finderSensitivity,
                                                   &options->beatSensitivity}) {
        // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
        // false, while "value < 0.0" would let it through. 0 is accepted.
        if (*parameter && !(**parameter >= 0.0)) {
            std::fprintf(stderr, "vorn: a detector's parameter must not be negative (see vorn analyze --help)\n");
            return kExitUsage;
        }
    }
    if (options->command == Command::Find && options->files.empty() && options->loadState.empty()) {
        std::fprintf(stderr, "vorn: find needs a FILE or --load-state (see vorn find --help)\n");
        return kExitUsage;
    }
    // Pairs each time with its option name for the message. An --end that was not given has no
    // value and is skipped.
    for (const auto& [name, value] : {std::pair<const char*, std::optional<double>>{"--start", options->startSeconds},
                                      std::pair<const char*, std::optional<double>>{"--end", options->endSeconds}}) {
        if (value && !IsRegionTime(*value)) {
            std::fprintf(stderr, "vorn: %s must be a number of seconds from 0 to %.0f (see vorn --help)\n", name,
                         kMaxRegionSeconds);
            return kExitUsage;
        }
    }
    // Both times are known to be finite by now, so the comparison is meaningful. Equal times are
    // refused as well: --start 30 --end 30 would be an empty region.
    if (options->endSeconds && *options->endSeconds <= options->startSeconds) {
        std::fprintf(stderr, "vorn: --end must lie after --start (see vorn --help)\n");
        return kExitUsage;
    }
    // The field behind --sensitivity of both find and beats; the negated form again refuses NaN
    // along with negative values.
    if (options->sensitivity && !(*options->sensitivity >= 0.0)) {
        std::fprintf(stderr, "vorn: --sensitivity must not be negative (see vorn --help)\n");
        return kExitUsage;
    }
    // Exit codes are 0 or above, and main ends the program on any such value, so -1 cannot be
    // mistaken for one.
    return -1;
}

}  // namespace VornHost
