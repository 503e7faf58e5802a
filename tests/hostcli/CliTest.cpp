// The built vorn binary run as a user runs it, on files made by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "MediaFiles.h"
#include "TempDir.h"

namespace VornTest {
namespace {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        // 150 s of programme, a 0.6-s pause, 30 s, a pause, 140 s: noise
        // bursts of fixed seed at 8 kHz, so the golden output is repeatable.
        const std::string parts =
            "-f lavfi -i anoisesrc=d=150:a=0.2:r=8000:seed=1 -f lavfi -i anullsrc=r=8000:cl=mono -f lavfi "
            "-i anoisesrc=d=30:a=0.3:r=8000:seed=2 -f lavfi -i anoisesrc=d=140:a=0.15:r=8000:seed=3 "
            "-filter_complex \"[1]atrim=0:0.6[p1];[1]atrim=0:0.6[p2];[0][p1][2][p2][3]concat=n=5:v=0:a=1\" "
            "-c:a pcm_s16le ";
        ASSERT_TRUE(Ffmpeg(parts + s_dir->Path("show.wav").string()));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i anoisesrc=d=30:a=0.2:r=8000:seed=1 -c:a pcm_s16le " +
                           s_dir->Path("long.wav").string()));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -c:a aac " + s_dir->Path("tone.aac").string()));
        DamageAdts(s_dir->Path("tone.aac"), s_dir->Path("damaged.aac"), 20);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    // Runs vorn in the test folder.
    static RunResult Vorn(const std::string& arguments) {
        const std::string out = s_dir->Path("stdout.txt").string();
        const std::string err = s_dir->Path("stderr.txt").string();
        const std::string command = "cd '" + s_dir->Path("").string() + "' && '" VORN_TOOL_PATH "' " + arguments +
                                    " >'" + out + "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    }

    static std::string Golden(const std::string& name) { return ReadText(std::string(VORN_GOLDEN_DIR "/") + name); }

    static TempDir* s_dir;
};

TempDir* Cli::s_dir = nullptr;

TEST_F(Cli, FindPrintsEveryFormatAsExpected) {
    for (const char* format : {"table", "json", "csv", "edl", "chapters"}) {
        SCOPED_TRACE(format);
        const RunResult run = Vorn(std::string("find show.wav --framework audio --format ") + format);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, Golden(std::string("find.") + format));
    }
    // JSON that a parser reads, with the table's segments.
    const nlohmann::json json = nlohmann::json::parse(Golden("find.json"));
    EXPECT_EQ(json["segments"].size(), 3u);
    EXPECT_EQ(json["segments"][1]["kind"], "advertising");
}

TEST_F(Cli, SavedStateGivesTheSameResultsWithoutDecoding) {
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        const std::string settings = std::string(" --framework audio --sensitivity 0.3 --mode ") + mode;
        const RunResult fresh = Vorn("find show.wav" + settings);
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        ASSERT_EQ(Vorn("find show.wav --framework audio --save-state scan.state --output first.txt").status, 0);
        // No FILE: the state alone.
        const RunResult loaded = Vorn("find --load-state scan.state" + settings);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(loaded.out.substr(loaded.out.find('\n')), fresh.out.substr(fresh.out.find('\n')));
    }
}

TEST_F(Cli, OutputAndTraceGoWhereTheyAreSent) {
    const RunResult written = Vorn("find show.wav --framework audio --format csv --output result.csv --plot plot.svg");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadText(s_dir->Path("result.csv")), Golden("find.csv"));
    const std::string svg = ReadText(s_dir->Path("plot.svg"));
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("#e53935"), std::string::npos);  // the advertising segment
    EXPECT_NE(svg.find(">2:00<"), std::string::npos);   // the time axis

    // A damaged state file makes the finder print trace lines: into the trace file only.
    WriteBytes(s_dir->Path("bad.state"), {1, 2});
    const RunResult traced = Vorn("find --load-state bad.state --framework audio --trace trace.txt");
    EXPECT_EQ(traced.status, 1);
    EXPECT_EQ(traced.out, "");
    EXPECT_EQ(traced.err.find("dhunk"), std::string::npos);
    EXPECT_NE(ReadText(s_dir->Path("trace.txt")).find("cannot read dhunk size"), std::string::npos);
    const RunResult untraced = Vorn("find --load-state bad.state --framework audio");
    EXPECT_EQ(untraced.out, "");
    EXPECT_NE(untraced.err.find("cannot read dhunk size"), std::string::npos);
}

TEST_F(Cli, DebuggerMessagesShowOnlyWithDebug) {
    EXPECT_EQ(Vorn("find long.wav --framework audio --quiet").err.find("Audio scan"), std::string::npos);
    EXPECT_NE(Vorn("find long.wav --framework audio --debug").err.find("Audio scan\n"), std::string::npos);
}

TEST_F(Cli, FailuresGiveOneLineAndTheirExitStatus) {
    WriteBytes(s_dir->Path("noise.mp4"), std::vector<uint8_t>(3000, 0x33));
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"", 2, "vorn: A subcommand is required (see vorn --help)\n"},
        {"find show.wav --mode 7", 2, nullptr},
        {"find show.wav --framework radio", 2, nullptr},
        {"find show.wav --bogus", 2, nullptr},
        {"find", 2, "vorn: find needs a FILE or --load-state (see vorn find --help)\n"},
        {"find show.wav --start 5 --end 4", 2, "vorn: --end must lie after --start (see vorn --help)\n"},
        {"find missing.wav --framework audio", 3, nullptr},
        {"find show.wav --framework video", 3, nullptr},
        {"find noise.mp4 --framework audio", 3, nullptr},
        {"find damaged.aac --framework audio", 3,
         "vorn: error 14 CVornCodecSample::GetTime: too many errors decoding the audio stream of 'damaged.aac': "
         "Invalid data found when processing input\n"},
        {"find show.wav --framework audio --output nofolder/x.txt", 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Vorn(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        if (c.message) {
            EXPECT_EQ(run.err, c.message);
        }
    }
    EXPECT_EQ(Vorn("find missing.wav --framework audio").err,
              "vorn: error 14 CVornCodecSource::Open: cannot open 'missing.wav': No such file or directory\n");
    EXPECT_EQ(Vorn("find show.wav --framework video").err,
              "vorn: error 1 CVornCodecSource::Open: no video stream in 'show.wav'\n");
}

TEST_F(Cli, HelpDescribesEveryOptionWithItsDefault) {
    const RunResult top = Vorn("--help");
    EXPECT_EQ(top.status, 0);
    for (const char* word : {"find", "beats", "demo"}) EXPECT_NE(top.out.find(word), std::string::npos) << word;
    const RunResult find = Vorn("find --help");
    EXPECT_EQ(find.status, 0);
    for (const char* option : {"--framework", "--sensitivity", "--mode", "--start", "--end", "--save-state",
                               "--load-state", "--format", "--output", "--trace", "--plot", "--debug", "--quiet"}) {
        EXPECT_NE(find.out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(find.out.find("=av"), std::string::npos);
    EXPECT_NE(find.out.find("=2 "), std::string::npos);
    EXPECT_NE(find.out.find("0.5"), std::string::npos);
    const RunResult beats = Vorn("beats --help");
    EXPECT_EQ(beats.status, 0);
    EXPECT_NE(beats.out.find("default: 0.5"), std::string::npos);
}

TEST_F(Cli, RegionLimitsTheSegments) {
    const RunResult run = Vorn("find show.wav --framework audio --start 100 --end 200 --mode 0 --format csv");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    double first = -1.0;
    double last = -1.0;
    while (std::getline(lines, line)) {
        double start = 0.0;
        double end = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &start, &end), 2) << line;
        if (first < 0.0) first = start;
        last = end;
    }
    EXPECT_GE(first, 100.0);
    // The scan ends with the first sample past the end; WAV samples here are 0.256 s.
    EXPECT_LE(last, 200.3);
    EXPECT_GT(last, 190.0);
}

// The progress bar shows on a terminal only, and --quiet hides it there too.
TEST_F(Cli, ProgressBarOnTerminalsOnly) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script command for a terminal";
    const std::string screen = s_dir->Path("screen.txt").string();
    const auto onTerminal = [&](const std::string& arguments) {
        const std::string command = "cd '" + s_dir->Path("").string() + "' && script -qec \"'" VORN_TOOL_PATH "' " +
                                    arguments + " >/dev/null\" /dev/null >'" + screen + "' 2>&1 </dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return ReadText(screen);
    };
    const std::string shown = onTerminal("find long.wav --framework audio");
    EXPECT_NE(shown.find("find   ["), std::string::npos) << shown.substr(0, 300);
    EXPECT_NE(shown.find("elapsed"), std::string::npos);
    EXPECT_NE(shown.find("remaining"), std::string::npos);
    EXPECT_EQ(onTerminal("find long.wav --framework audio --quiet").find("elapsed"), std::string::npos);
}

TEST_F(Cli, DemoShowsTheKnownStructureBesideTheResults) {
    const RunResult run = Vorn("demo --quiet --plot demo.svg");
    // 4: the component has no beat detector yet; find has run by then.
    ASSERT_TRUE(run.status == 0 || run.status == 4) << run.err;
    EXPECT_NE(run.out.find("known structure"), std::string::npos);
    EXPECT_NE(run.out.find("advertising spot 4"), std::string::npos);
    EXPECT_NE(run.out.find("3 segments"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0.25  advertising"), std::string::npos);
    EXPECT_NE(run.out.find("known cuts beside the boundaries found\n  pause 2:30.000 - 2:30.600   found 2:30."),
              std::string::npos);
    EXPECT_EQ(run.out.find("missed"), std::string::npos);
    if (run.status == 0) {
        EXPECT_NE(run.out.find("tempo segments"), std::string::npos);
        EXPECT_NE(ReadText(s_dir->Path("demo.svg")).find("BPM"), std::string::npos);
    }
}

// The beat detector end to end where the component has it; otherwise the
// tool says so on one line.
TEST_F(Cli, BeatsRunsOrReportsTheMissingDetector) {
    const RunResult run = Vorn("beats long.wav --format json");
    if (run.status == 4) {
        EXPECT_EQ(run.err, "vorn: the component offers no beat detector (CreateObject answered 0x80004002)\n");
        return;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    EXPECT_TRUE(json["beats"].is_array());
    EXPECT_TRUE(json["tempoSegments"].is_array());
    EXPECT_EQ(Vorn("beats missing.wav").status, 3);
}

// Ctrl-C as soon as the tool listens for it: the scan stops with "user break".
TEST_F(Cli, InterruptCancelsWithStatus130) {
    const std::string err = s_dir->Path("break.txt").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        chdir(s_dir->Path("").c_str());
        freopen(err.c_str(), "w", stderr);
        freopen("/dev/null", "w", stdout);
        execl(VORN_TOOL_PATH, "vorn", "find", "long.wav", "--framework", "audio", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait until SIGINT is caught (bit 1 of SigCgt), then send it.
    const std::string status = "/proc/" + std::to_string(child) + "/status";
    bool listening = false;
    for (int i = 0; i < 2000 && !listening; ++i) {
        std::ifstream file(status);
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("SigCgt:", 0) == 0) listening = (std::stoull(line.substr(7), nullptr, 16) & 2) != 0;
        }
        if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(listening);
    kill(child, SIGINT);
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 130);
    EXPECT_EQ(ReadText(err), "vorn: user break\n");
}

}  // namespace
}  // namespace VornTest
