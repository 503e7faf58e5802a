// The tool's command line, parsed in one place.
#ifndef VORN_HOST_HOSTOPTIONS_H
#define VORN_HOST_HOSTOPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace VornHost {

// Exit statuses.
enum ExitStatus : int {
    kExitOk = 0,
    kExitAnalysisFailed = 1,  // the component returned an error object
    kExitUsage = 2,           // a bad option or argument
    kExitBadInput = 3,        // a file that cannot be opened, lacks the stream or cannot be decoded
    kExitUnavailable = 4,     // a library, an export or an object of the component is missing
    kExitOutputFailed = 5,    // an output, plot or state file cannot be written
    kExitUserBreak = 130,     // Ctrl-C
};

enum class Command { Find, Beats, Demo, Analyze };

// The largest region time in seconds: 100-ns counts are signed 64-bit.
constexpr double kMaxRegionSeconds = 922337203685.0;

struct Options {
    Command command = Command::Find;
    std::string file;                 // the one recording of a command
    std::vector<std::string> files;   // every recording named
    int jobs = 1;                     // recordings analysed at a time
    std::string outputDir;            // one result file per recording
    // find
    std::string framework = "av";
    std::optional<double> sensitivity;  // find: the finder's default parameter; beats: 0.5
    int mode = 2;
    double startSeconds = 0.0;
    std::optional<double> endSeconds;  // the container's duration
    std::string saveState;
    std::string loadState;
    // output
    std::string format = "table";
    std::string output;
    std::string trace;
    std::string plot;
    bool debug = false;
    bool quiet = false;
    // demo
    std::string keep;
    // analyze: each detector's parameter (unset: the object's default);
    // saveState and loadState name a folder
    std::optional<double> blackThreshold;
    std::optional<double> sceneThreshold;
    std::optional<double> contentSensitivity;
    std::optional<double> finderSensitivity;
    std::optional<double> beatSensitivity;
    // analyze and beats: the stages of the analysis layer; raw: the
    // component's lists alone, as they print without the stages
    bool raw = false;
    std::optional<double> tempoMinBpm;  // unset: the beat stage's default
    std::optional<double> tempoMaxBpm;
    std::optional<double> minSpot;  // seconds; unset: the break stage's default
    std::optional<double> maxSpot;
    std::optional<double> minBreak;
    bool cutList = false;  // analyze: the programme parts as "start end" lines
    std::string thumbnails;  // analyze: one JPEG per shot into this folder
};

// Parses argv into *options. Returns -1 to go on, or the exit status: 0
// after --help (printed to standard output), kExitUsage after a usage error
// (one line on standard error).
int ParseCommandLine(int argc, char** argv, Options* options);

}  // namespace VornHost

#endif
