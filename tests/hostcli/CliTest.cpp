// The built vorn binary run as a user runs it, on files made by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/support/InterruptedRun.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

// Runs the built vorn tool through the shell and compares its exit status, its two output streams
// and the files it writes with exact messages, golden files and the known structure of media made
// here with ffmpeg. ClickTrack() and Broadcast turn chosen tempi and cuts into ffmpeg arguments,
// and the same constants and Cuts() later tell the tests where beats and segment ends must lie.
// The Cli fixture makes the media once in one temporary folder, and its Vorn() runs a command
// there and returns a RunResult. Two tests go round Vorn(): the progress bar needs a terminal, and
// the interrupt needs a signal sent while the tool runs.
struct RunResult {
    // Exit status of the shell line, or -1 if the shell did not exit normally. The tests expect 0
    // for success, 2 for bad options, 3 for inputs that cannot be analysed and 5 for an output
    // that cannot be written.
    int status;
    std::string out;
    std::string err;
};

// Click periods on the beat detector's tempo grid at 44.1 kHz (60 x 44100 /
// 1024^2 BPM a bin): bins 48 and 36, 121.125 and 90.843 BPM.
constexpr double kFastClick = 60.0 / (48 * 60.0 * 44100.0 / 1048576.0);
// Works out to 1048576 / (36 x 44100) = 0.660479 s, against 0.495359 s for the fast period. Both
// periods must stay on a bin of the grid: the golden tempi are checked to 0.001 BPM, which a
// period between two bins could not meet.
constexpr double kSlowClick = 60.0 / (36 * 60.0 * 44100.0 / 1048576.0);
// Puts the tempo change at 60 x 0.495359 = 29.7215 s, about the middle of the 60-s track. The beat
// test derives the change and the expected number of clicks from this count, so a new value here
// also needs new golden files.
constexpr int kFastClicks = 60;

// 60 s of decaying 3-kHz clicks over a quiet floor: 60 fast ones, then slow ones.
std::string ClickTrack(const std::string& path) {
    // mod(t, period) is the time since the last click, so the envelope jumps to 0.8 at a click and
    // has sunk to about 0.36 after 50 ms. The slow branch first subtracts the length of the fast
    // part, which puts its first click exactly on the change instead of somewhere within a period.
    char expression[320];
    std::snprintf(expression, sizeof expression,
                  "if(lt(t,%d*%.6f),0.1+0.7*exp(-mod(t,%.6f)*20),0.1+0.7*exp(-mod(t-%d*%.6f,%.6f)*20))"
                  "*sin(2*PI*3000*t)",
                  kFastClicks, kFastClick, kFastClick, kFastClicks, kFastClick, kSlowClick);
    // Two layers of quotes: the double quotes keep the filter one word for the shell, and the
    // single quotes inside them reach ffmpeg, where they stop the commas of the expression from
    // ending the filter.
    return std::string("-f lavfi -i \"aevalsrc='") + expression + "':s=44100:d=60\" -c:a pcm_s16le " + path;
}

// A broadcast of known structure, 128 x 96 MPEG-2 at 25 pictures a second
// with 8-kHz noise: a letterboxed programme with a logo in 10-s shots of
// three brightnesses, 2 s of black and silence, three full-frame spots of
// two shots each with quiet audio, each followed by black, the programme again.
struct Broadcast {
    // One stretch of constant picture and sound. Arguments() makes one video and one audio source
    // of each part, and Cuts() adds up the seconds, so the media and the expected times come from
    // the same list.
    struct Part {
        char kind;  // 'p' programme shot, 's' spot shot, 'b' black
        int seconds;
        int grey;
        double amplitude;
    };
    std::vector<Part> parts;
    // Counts programme shots across both Programme() calls, so the second block goes on at shot 15
    // rather than starting again.
    int shot = 0;

    // The order fixes the times the video test expects: programme to 150 s, then 2 + 20 + 2 + 24 +
    // 2 + 16 + 2 = 68 s of black and spots up to 218 s, then programme to 368 s. That makes 40
    // parts.
    Broadcast() {
        Programme(15);
        Black();
        Spot(10, 180);
        Black();
        Spot(12, 70);
        Black();
        Spot(8, 150);
        Black();
        Programme(15);
    }
    void Programme(int shots) {
        // Grey repeats every three shots (70, 100, 130) and loudness every five (0.06, 0.075,
        // 0.09, 0.0675, 0.0825), so the same pair comes back only after 15 shots. Shots 0 and 3
        // thus look alike but differ in sound; the video test relies on the pictures alone putting
        // them in one group.
        for (int i = 0; i < shots; ++i, ++shot) parts.push_back({'p', 10, 70 + 30 * (shot % 3), 0.06 + 0.0075 * (shot * 7 % 5)});
    }
    void Spot(int seconds, int grey) {
        parts.push_back({'s', seconds, grey, 0.012});
        // The second shot has another grey, so a cut falls inside the spot: 180 gives 130, 70
        // gives 75 and 150 gives 115. The seconds hold for each shot, so Spot(10, 180) lasts 20 s.
        parts.push_back({'s', seconds, grey / 2 + 40, 0.012});
    }
    void Black() { parts.push_back({'b', 2, 0, 0.0}); }

    // The times (s) where one part meets the next.
    std::vector<double> Cuts() const {
        std::vector<double> cuts;
        double t = 0.0;
        // Each entry is the running total after a part: 10, 20 and so on to 150, then 152, 162,
        // 172. The last total is the end of the broadcast, not a cut, and is dropped below.
        for (const Part& part : parts) cuts.push_back(t += part.seconds);
        cuts.pop_back();
        return cuts;
    }

    // Builds one filter graph without input files: for each part i a picture source labelled [v i]
    // and a sound source labelled [a i], then a concat over all of them. The caller must pass a
    // path without blanks or shell characters, as it is appended unquoted.
    std::string Arguments(const std::string& path) const {
        std::string graph;
        std::string inputs;
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part& part = parts[i];
            char chain[512];
            // The part's grey serves for red, green and blue alike. Only programme shots get the
            // black bars of 12 lines at top and bottom and the white 12 x 12 logo, here at x =
            // 104, y = 16, just under the upper bar; spots and black fill the whole frame.
            std::snprintf(chain, sizeof chain, "color=c=0x%02x%02x%02x:s=128x96:r=25:d=%d%s[v%zu];", part.grey, part.grey,
                          part.grey, part.seconds,
                          part.kind == 'p' ? ",drawbox=y=0:w=iw:h=12:c=black:t=fill,drawbox=y=ih-12:w=iw:h=12:c=black:"
                                             "t=fill,drawbox=x=iw-24:y=16:w=12:h=12:c=white:t=fill"
                                           : "",
                          i);
            graph += chain;
            if (part.kind == 'b') {
                std::snprintf(chain, sizeof chain, "aevalsrc=0:s=8000:d=%d[a%zu];", part.seconds, i);
            } else {
                // The seed comes from the part's index, so the parts have different noise, yet
                // each run of the tests makes the same noise again. The golden files depend on
                // that.
                std::snprintf(chain, sizeof chain, "anoisesrc=d=%d:a=%.4f:r=8000:seed=%zu[a%zu];", part.seconds,
                              part.amplitude, i + 1, i);
            }
            graph += chain;
            inputs += "[v" + std::to_string(i) + "][a" + std::to_string(i) + "]";
        }
        // concat takes its inputs segment by segment, the picture and then the sound of each,
        // which is why the labels were collected as [v0][a0][v1][a1] and not as all pictures
        // followed by all sounds.
        graph += inputs + "concat=n=" + std::to_string(parts.size()) + ":v=1:a=1[v][a]";
        return "-filter_complex \"" + graph + "\" -map \"[v]\" -map \"[a]\" -c:v mpeg2video -threads 1 -g 12 -b:v 400k " +
               "-c:a pcm_s16le " + path;
    }
};

class Cli : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the costly media are made a single time. An
    // ASSERT here leaves the function at once, and the files after it are then not made.
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        // 150 s of programme, a 0.6-s pause, 30 s, a pause, 140 s: noise
        // bursts of fixed seed at 8 kHz, so the golden output is repeatable.
        const std::string parts =
            "-f lavfi -i anoisesrc=d=150:a=0.2:r=8000:seed=1 -f lavfi -i anullsrc=r=8000:cl=mono -f lavfi "
            "-i anoisesrc=d=30:a=0.3:r=8000:seed=2 -f lavfi -i anoisesrc=d=140:a=0.15:r=8000:seed=3 "
            "-filter_complex \"[1]atrim=0:0.6[p1];[1]atrim=0:0.6[p2];[0][p1][2][p2][3]concat=n=5:v=0:a=1\" "
            "-c:a pcm_s16le ";
        // The result lasts 150 + 0.6 + 30 + 0.6 + 140 = 321.2 s. The 30-s part between the pauses
        // is the one the tests expect as advertising, from about 2:30 on.
        ASSERT_TRUE(Ffmpeg(parts + s_dir->Path("show.wav").string()));
        std::filesystem::copy_file(s_dir->Path("show.wav"), s_dir->Path("show-copy.wav"));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i anoisesrc=d=30:a=0.2:r=8000:seed=1 -c:a pcm_s16le " +
                           s_dir->Path("long.wav").string()));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -c:a aac " + s_dir->Path("tone.aac").string()));
        DamageAdts(s_dir->Path("tone.aac"), s_dir->Path("damaged.aac"), 20);
        ASSERT_TRUE(Ffmpeg(ClickTrack(s_dir->Path("clicks.wav").string())));
        ASSERT_TRUE(Ffmpeg(Broadcast().Arguments(s_dir->Path("broadcast.mkv").string())));
        // An audio stream without a sample; one second of pictures beside four of audio.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i anullsrc=r=8000:cl=mono -frames:a 0 -c:a pcm_s16le " +
                           s_dir->Path("empty.wav").string()));
        ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=1 -f lavfi -i sine=r=8000:d=4 -c:v mpeg2video "
                           "-c:a pcm_s16le " + s_dir->Path("short-video.mkv").string()));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    // Runs vorn in the test folder.
    static RunResult Vorn(const std::string& arguments) {
        // Each run overwrites the same two files, so the texts are read back before returning and
        // a test may hold several results. It also means that two calls must not overlap.
        const std::string out = s_dir->Path("stdout.txt").string();
        const std::string err = s_dir->Path("stderr.txt").string();
        // The cd lets tests name files relative to the folder, so messages and golden files hold
        // 'show.wav' and not a path that changes from run to run. The arguments are not quoted, so
        // the shell splits them into words. Standard input is empty, and with both outputs in
        // files no stream of the tool is a terminal.
        const std::string command = "cd '" + s_dir->Path("").string() + "' && '" VORN_TOOL_PATH "' " + arguments +
                                    " >'" + out + "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        // system() returns a wait status, not the exit code, so it has to be unpacked. The -1 for
        // an abnormal end matches no status the tests expect.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    }

    static std::string Golden(const std::string& name) { return ReadText(std::string(VORN_GOLDEN_DIR "/") + name); }
    // VORN_UPDATE_GOLDEN=1 rewrites the golden file from `text` first.
    static std::string Golden(const std::string& name, const std::string& text) {
        // Only the presence of the variable counts, so an empty value or 0 also rewrites. The
        // comparison after a rewrite always succeeds, since the file is read back from the text
        // just written; changed golden files must therefore be checked by eye.
        if (std::getenv("VORN_UPDATE_GOLDEN")) {
            WriteBytes(std::string(VORN_GOLDEN_DIR "/") + name, std::vector<uint8_t>(text.begin(), text.end()));
        }
        return Golden(name);
    }

    // Owned by the suite: made in SetUpTestSuite(), deleted in TearDownTestSuite(). Tests share
    // the folder, so they must leave the common media as they are and give their own files names
    // that no other test depends on.
    static TempDir* s_dir;
};

TempDir* Cli::s_dir = nullptr;

// The golden files hold the whole output, so a change of one character in a format shows up here.
// SCOPED_TRACE names the format in a failure, as the checks are the same for all five.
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
    // The three segments are the 150-s part, the 30-s part and the 140-s part of show.wav; the
    // middle one is the advertising. The golden file can stand in for the output, because the loop
    // has compared the two.
    EXPECT_EQ(json["segments"].size(), 3u);
    EXPECT_EQ(json["segments"][1]["kind"], "advertising");
}

TEST_F(Cli, SavedStateGivesTheSameResultsWithoutDecoding) {
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        const std::string settings = std::string(" --framework audio --sensitivity 0.3 --mode ") + mode;
        const RunResult fresh = Vorn("find show.wav" + settings);
        ASSERT_EQ(fresh.status, 0) << fresh.err;
        // The state is saved by a run without --mode and --sensitivity, yet is loaded with both
        // below. The test thus also shows that a saved scan does not depend on these settings and
        // can be analysed again with others.
        ASSERT_EQ(Vorn("find show.wav --framework audio --save-state scan.state --output first.txt").status, 0);
        // No FILE: the state alone.
        const RunResult loaded = Vorn("find --load-state scan.state" + settings);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        // Compares from the first line break on, so the heading line may differ between a run on a
        // file and one on a state. Without any line break, find() would give npos and substr()
        // would throw.
        EXPECT_EQ(loaded.out.substr(loaded.out.find('\n')), fresh.out.substr(fresh.out.find('\n')));
    }
}

TEST_F(Cli, OutputAndTraceGoWhereTheyAreSent) {
    // With --output the results must leave standard output empty, and asking for a plot as well
    // must not change the CSV, which is why the same golden file serves here.
    const RunResult written = Vorn("find show.wav --framework audio --format csv --output result.csv --plot plot.svg");
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(ReadText(s_dir->Path("result.csv")), Golden("find.csv"));
    const std::string svg = ReadText(s_dir->Path("plot.svg"));
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("#e53935"), std::string::npos);  // the advertising segment
    EXPECT_NE(svg.find(">2:00<"), std::string::npos);   // the time axis

    // A damaged state file makes the finder print trace lines: to the trace
    // file only, which after the failure holds what it held before.
    WriteBytes(s_dir->Path("bad.state"), {1, 2});
    WriteBytes(s_dir->Path("trace.txt"), {'o', 'l', 'd', '\n'});
    const RunResult traced = Vorn("find --load-state bad.state --framework audio --trace trace.txt");
    EXPECT_EQ(traced.status, 3);
    EXPECT_EQ(traced.out, "");
    EXPECT_EQ(traced.err, "vorn: error 6 CVornContentFinder::LoadState: cannot load content list\n");
    EXPECT_EQ(ReadText(s_dir->Path("trace.txt")), "old\n");
    // A complete run replaces the trace file even when nothing was traced, so the old text gives
    // way to an empty file. The failed run before it had to come first, while there was still old
    // text to keep.
    ASSERT_EQ(Vorn("find show.wav --framework audio --trace trace.txt").status, 0);
    EXPECT_EQ(ReadText(s_dir->Path("trace.txt")), "");
    const RunResult untraced = Vorn("find --load-state bad.state --framework audio");
    EXPECT_EQ(untraced.out, "");
    EXPECT_NE(untraced.err.find("cannot read dhunk size"), std::string::npos);
}

// The scans' debugger messages go to standard error with --debug only, and
// never into the results.
TEST_F(Cli, DebuggerMessagesShowOnlyWithDebug) {
    // The message must equal the whole of standard error, not just occur in it. Where no golden
    // file is given, the output is still compared with that of the quiet run.
    struct Case {
        const char* arguments;
        const char* message;
        const char* golden;  // the output, or null
    } cases[] = {
        {"find long.wav --framework audio", "Audio scan\n", nullptr},
        {"find broadcast.mkv --framework av", "audio video scan\nAudio scan\n", "find-av.table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult quiet = Vorn(std::string(c.arguments) + " --quiet");
        EXPECT_EQ(quiet.err, "");
        const RunResult debug = Vorn(std::string(c.arguments) + " --debug");
        EXPECT_EQ(debug.status, 0);
        EXPECT_EQ(debug.err, c.message);
        EXPECT_EQ(debug.out, quiet.out);
        if (c.golden) {
            EXPECT_EQ(debug.out, Golden(c.golden));
        }
    }
}

TEST_F(Cli, FailuresGiveOneLineAndTheirExitStatus) {
    // 3000 equal bytes under a media file's name: the file can be opened and read, but holds no
    // format to recognise. That is a different failure from a file that does not exist, with the
    // same status.
    WriteBytes(s_dir->Path("noise.mp4"), std::vector<uint8_t>(3000, 0x33));
    // A null message checks only the status and the single line, for failures whose wording the
    // test leaves open. The statuses tell the kinds apart: 2 for the command line, 3 for the
    // input, 5 for the output.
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
        {"find show.wav --framework audio --output nofolder/x.txt", 5,
         "vorn: cannot write 'nofolder/x.txt': No such file or directory\n"},
        {"beats missing.wav", 3, "vorn: error 14 CVornCodecSource::Open: cannot open 'missing.wav': No such file or directory\n"},
        {"beats noise.mp4", 3, nullptr},
        {"beats clicks.wav --sensitivity x", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Vorn(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        // Must stop the test on an empty text, because size() - 1 in the next check would wrap
        // round to the largest size_t, which equals npos, and the check would then pass for no
        // output at all.
        ASSERT_FALSE(run.err.empty());
        // The first line break being the last character proves two things at once: there is
        // exactly one line, and it is ended.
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

// Region times are finite counts of 100 ns from 0 on, --end after --start:
// anything else is a bad option, named in the message.
TEST_F(Cli, RegionTimesOutsideTheCountsAreBadOptions) {
    // The limit follows from 64-bit signed counts of 100 ns: 9223372036854775807 / 10000000 is
    // 922337203685.47 s, so 922337203685 still fits and 922337203686, tried below, does not.
    const std::string start = "vorn: --start must be a number of seconds from 0 to 922337203685 (see vorn --help)\n";
    const std::string end = "vorn: --end must be a number of seconds from 0 to 922337203685 (see vorn --help)\n";
    const std::string order = "vorn: --end must lie after --start (see vorn --help)\n";
    const std::string beyond = "vorn: --start lies at or beyond the end of the file\n";
    // Each case names one of the four messages above. Cases of note: --end 0 fails on the order,
    // as a region without --start begins at 0; equal times make an empty region and fail too; and
    // --start 30 on the 30-s long.wav is already beyond, as the end itself does not belong to the
    // file.
    struct {
        const char* arguments;
        const std::string& message;
    } const cases[] = {
        {"find show.wav --start nan", start},         {"find show.wav --start inf", start},
        {"find show.wav --start -1", start},          {"find show.wav --start 1e300", start},
        {"find show.wav --start 922337203686", start}, {"find show.wav --end nan", end},
        {"find show.wav --end -inf", end},            {"find show.wav --end -1", end},
        {"find show.wav --end 1e300", end},           {"beats clicks.wav --end nan", end},
        {"beats clicks.wav --start inf", start},      {"beats clicks.wav --start -1 --end 2", start},
        {"find show.wav --start 5 --end 5", order},   {"beats clicks.wav --end 0", order},
        {"find long.wav --framework audio --start 100 --end 200", beyond},
        {"beats long.wav --start 100 --end 200", beyond},
        {"beats long.wav --start 30", beyond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Vorn(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message);
    }
    // The largest count is a time like any other.
    EXPECT_EQ(Vorn("find long.wav --framework audio --end 922337203685").status, 0);
}

// An input without what the command needs gives status 3 and says so; the
// analysis itself failing is status 1.
TEST_F(Cli, InputsWithNothingToAnalyseGiveStatus3) {
    // A state without records: the record size of a real one, nothing after it.
    ASSERT_EQ(Vorn("find long.wav --framework audio --save-state full.state").status, 0);
    std::vector<uint8_t> header = ReadBytes(s_dir->Path("full.state"));
    // Makes sure there is something to cut off. With a state of four bytes or fewer, the shortened
    // file would not show the difference between a scan with records and one without.
    ASSERT_GT(header.size(), 4u);
    // Keeps the first four bytes, the record size the tool itself wrote. The file therefore loads
    // without error and fails later, for want of records, unlike the two-byte and empty states,
    // which fail while loading.
    header.resize(4);
    WriteBytes(s_dir->Path("norecords.state"), header);
    // In short-video.mkv the pictures end at 1 s and the sound at 4 s, so --start 2 lies inside
    // the file but after the last picture. That gives status 3, where a start beyond the whole
    // file would be a bad option with status 2. The case without --framework uses av and so asks
    // for a video stream.
    struct {
        const char* arguments;
        const char* message;
    } const cases[] = {
        {"find empty.wav --framework audio", "vorn: 'empty.wav' holds no audio to analyse in the region\n"},
        {"find empty.wav", "vorn: error 1 CVornCodecSource::Open: no video stream in 'empty.wav'\n"},
        {"find short-video.mkv --framework av --start 2", "vorn: 'short-video.mkv' holds no pictures to analyse in the region\n"},
        {"find short-video.mkv --framework video --start 2",
         "vorn: 'short-video.mkv' holds no pictures to analyse in the region\n"},
        {"find long.wav --framework video", "vorn: error 1 CVornCodecSource::Open: no video stream in 'long.wav'\n"},
        {"beats empty.wav", "vorn: 'empty.wav' holds no audio to analyse in the region\n"},
        {"find --load-state absent.state --framework audio",
         "vorn: cannot open the state file 'absent.state': No such file or directory\n"},
        {"find --load-state norecords.state --framework audio",
         "vorn: the state file 'norecords.state' holds no scan to analyse\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // With --quiet the message is still printed: the option does not hide errors.
        const RunResult run = Vorn(std::string(c.arguments) + " --quiet");
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.message);
    }
    // A state file that cannot be read is an input that cannot be decoded.
    WriteBytes(s_dir->Path("zero.state"), {});
    // Without --trace the finder's own trace line comes before the error on standard error, so two
    // lines are expected here. The text is matched letter for letter as the tool prints it.
    const RunResult unreadable = Vorn("find --load-state zero.state --framework audio");
    EXPECT_EQ(unreadable.status, 3);
    EXPECT_EQ(unreadable.err, "cannot read dhunk size \nvorn: error 6 CVornContentFinder::LoadState: cannot load content list\n");
    // The same files with their streams in the region analyse.
    EXPECT_EQ(Vorn("find short-video.mkv --framework video").status, 0);
    // The same --start 2 that left no pictures still leaves two seconds of sound, so the audio
    // framework succeeds where av and video fail.
    EXPECT_EQ(Vorn("find short-video.mkv --framework audio --start 2").status, 0);
}

// Streams beyond the supported formats are refused when the file is opened.
TEST_F(Cli, FormatsBeyondTheBoundsAreRefused) {
    // 16400 x 16 is only 262400 pixels, far below the limit on the area, so it is the limit of
    // 16384 on a side that refuses the file. The sound file below lies just one sample per second
    // over its limit.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i color=s=16400x16:r=25:d=0.2 -c:v ffv1 " + s_dir->Path("wide.mkv").string()));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=r=768001:d=0.1 -c:a pcm_s16le " + s_dir->Path("fast.wav").string()));
    const std::string wide =
        "vorn: error 1 CVornCodecSource::Open: refused 'wide.mkv': pictures of 16400 x 16 lie beyond the supported "
        "16384 pixels a side and 67108864 pixels\n";
    const std::string fast =
        "vorn: error 1 CVornCodecSource::Open: refused 'fast.wav': 768001 samples per second lie beyond the "
        "supported 768000\n";
    struct {
        const char* arguments;
        const std::string& message;
    } const cases[] = {{"find wide.mkv --framework video", wide},
                       {"find fast.wav --framework audio", fast},
                       {"beats fast.wav", fast}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Vorn(c.arguments);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, c.message);
    }
}

// A playlist under a media file's name that names another local file is
// refused before that file is opened, by every command.
TEST_F(Cli, FilesThatNameOtherFilesAreRefused) {
    // The stream is a temporary, closed and flushed at the end of this statement, before the tool
    // runs. The playlist names long.wav, which does exist in the folder, so the refusal cannot
    // come from a missing file.
    std::ofstream(s_dir->Path("upload.mkv")) << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:30.0,\nlong.wav\n"
                                                "#EXT-X-ENDLIST\n";
    const std::string refused =
        "vorn: error 1 CVornCodecSource::Open: refused 'upload.mkv': a 'hls' file may name other files or URLs, "
        "which are not opened\n";
    for (const char* command : {"find upload.mkv", "find upload.mkv --framework audio", "find upload.mkv --framework video",
                                "beats upload.mkv"}) {
        SCOPED_TRACE(command);
        const RunResult run = Vorn(command);
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, refused);
    }
}

// Every file the tool writes replaces its target only after a complete run:
// after a failure the targets hold what they held, and no temporary is left.
TEST_F(Cli, FailedRunsLeaveEveryTargetAsItWas) {
    // A folder of its own, because the count of its entries shows whether a temporary was left
    // beside the targets; the captured outputs of Vorn() lie outside it.
    const std::filesystem::path folder = s_dir->Path("targets");
    std::filesystem::create_directories(folder);
    const char* const names[] = {"out.txt", "trace.txt", "plot.svg", "scan.state"};
    for (const char* name : names) WriteBytes(folder / name, {'o', 'l', 'd'});
    const std::string targets =
        " --output targets/out.txt --trace targets/trace.txt --plot targets/plot.svg --save-state targets/scan.state";
    // Three points of failure: an input without samples, an input that breaks off with decoding
    // errors, and an option refused as bad. They run before the good run, which replaces the old
    // contents these checks need.
    for (const char* failing : {"find empty.wav --framework audio", "find damaged.aac --framework audio",
                                "find show.wav --framework audio --format csv --end nan"}) {
        SCOPED_TRACE(failing);
        EXPECT_NE(Vorn(failing + targets).status, 0);
        for (const char* name : names) EXPECT_EQ(ReadText(folder / name), "old") << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4);
    }
    // The same options with a good input show that the targets above were left alone because of
    // the failure and not because they are never written. More than four bytes in the state means
    // records after the record size.
    ASSERT_EQ(Vorn("find show.wav --framework audio --format csv" + targets).status, 0);
    EXPECT_EQ(ReadText(folder / "out.txt"), Golden("find.csv"));
    EXPECT_NE(ReadText(folder / "plot.svg").find("<svg"), std::string::npos);
    EXPECT_GT(ReadBytes(folder / "scan.state").size(), 4u);
    EXPECT_EQ(ReadText(folder / "trace.txt"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 4);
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
    // The defaults as the help prints them: av for the framework, 2 for the mode. The blank after
    // the 2 keeps a longer number that starts with 2 from matching.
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
    // Skips the heading line of the CSV, which would not scan as two numbers.
    std::getline(lines, line);
    double first = -1.0;
    double last = -1.0;
    while (std::getline(lines, line)) {
        double start = 0.0;
        double end = 0.0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &start, &end), 2) << line;
        // Both values start at -1, so a run that prints no rows fails the checks below instead of
        // passing them unseen.
        if (first < 0.0) first = start;
        last = end;
    }
    EXPECT_GE(first, 100.0);
    // The scan ends with the first sample past the end; WAV samples here are 0.256 s.
    EXPECT_LE(last, 200.3);
    // A lower bound as well, so that a scan that stops far too early is noticed: the upper limit
    // alone would accept it.
    EXPECT_GT(last, 190.0);
}

// The progress bar shows on a terminal only, and --quiet hides it there too.
TEST_F(Cli, ProgressBarOnTerminalsOnly) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script command for a terminal";
    const std::string screen = s_dir->Path("screen.txt").string();
    const auto onTerminal = [&](const std::string& arguments) {
        // script runs the command on a terminal of its own, and its -e option passes on the
        // command's exit status, so the check for 0 covers vorn too. The inner redirection drops
        // the results, which leaves on the screen what the tool writes to standard error. The
        // double quotes are for the outer shell, the single quotes within them for the inner one.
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
    const RunResult run = Vorn("demo --quiet --plot demo.svg --output demo.json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("known structure"), std::string::npos);
    EXPECT_NE(run.out.find("vorn analyze "), std::string::npos);
    EXPECT_NE(run.out.find("advertising spot 4"), std::string::npos);
    EXPECT_NE(run.out.find("segments (content finder): 3\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("0.25  advertising"), std::string::npos);
    EXPECT_NE(run.out.find("known cuts beside the boundaries of the content finder\n  pause 2:30.000 - 2:30.600   found 2:30."),
              std::string::npos);
    EXPECT_NE(run.out.find("known pauses beside the black scenes found\n  pause 2:30.000 - 2:30.600   black 2:30."),
              std::string::npos);
    // One missed cut or pause would put this word into the comparison tables, so its absence
    // covers the rows that are not checked one by one.
    EXPECT_EQ(run.out.find("missed"), std::string::npos);
    EXPECT_NE(run.out.find("tempo segments"), std::string::npos);
    EXPECT_NE(run.out.find("known tempo 120 BPM from 3:53.000; found over it: "), std::string::npos);
    // The stages beside the known structure: the click track at 120 BPM, each spot within 1 s.
    const size_t stageTempo = run.out.find("the beat stage over it: ");
    ASSERT_NE(stageTempo, std::string::npos);
    // 24 is the length of "the beat stage over it: ", so stod() starts at the number and stops at
    // the first character after it. The ASSERT before it matters: with npos the sum would wrap to
    // a wrong place.
    EXPECT_NEAR(std::stod(run.out.substr(stageTempo + 24)), 120.0, 0.5);
    for (const char* spot : {"spot 1", "spot 2", "spot 3", "spot 4"}) {
        // The three blanks after the name tie the search to the row of the comparison, not to
        // other mentions of the spot. The two characters before the end of that row are its
        // verdict.
        const size_t line = run.out.find(std::string("advertising ") + spot + "   ");
        ASSERT_NE(line, std::string::npos) << spot;
        EXPECT_EQ(run.out.substr(run.out.find('\n', line) - 2, 2), "ok") << spot;
    }
    EXPECT_NE(run.out.find("breaks found: 2:30."), std::string::npos);
    // A summary of the beats, not hundreds of lines; the whole lists in the output file.
    EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 120);
    EXPECT_NE(run.out.find("\nbeats: "), std::string::npos);
    const nlohmann::json lists = nlohmann::json::parse(ReadText(s_dir->Path("demo.json")));
    EXPECT_GT(lists["beats"].size(), 100u);
    EXPECT_EQ(lists["blackScenes"].size(), 5u);
    EXPECT_NE(ReadText(s_dir->Path("demo.svg")).find("BPM"), std::string::npos);
}

// The beat stage's lists by default, the detector's own with --raw.
TEST_F(Cli, BeatsPrintsEveryFormatAsExpected) {
    for (const char* format : {"table", "json", "csv", "edl", "chapters"}) {
        SCOPED_TRACE(format);
        // --raw asks for the detector's own lists, and the second run below for those of the beat
        // stage. Only the stage's golden files can be rewritten through VORN_UPDATE_GOLDEN; the
        // detector's are always just read.
        const RunResult run = Vorn(std::string("beats clicks.wav --raw --format ") + format);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, Golden(std::string("beats.") + format));
        const RunResult staged = Vorn(std::string("beats clicks.wav --format ") + format);
        EXPECT_EQ(staged.status, 0) << staged.err;
        EXPECT_EQ(staged.err, "");
        EXPECT_EQ(staged.out, Golden(std::string("beats-stage.") + format, staged.out));
    }
    // The stage: the two tempi of the click track and a beat on nearly every
    // click (within 70 ms), the detector's lists under "detector".
    {
        const nlohmann::json staged = nlohmann::json::parse(Golden("beats-stage.json"));
        EXPECT_EQ(staged["detector"]["tempoSegments"], nlohmann::json::parse(Golden("beats.json"))["tempoSegments"]);
        const auto& tempo = staged["tempo"];
        ASSERT_GE(tempo.size(), 2u);
        EXPECT_NEAR(tempo.front()["bpmStart"].get<double>(), 60.0 / kFastClick, 1.0);
        EXPECT_NEAR(tempo.back()["bpmEnd"].get<double>(), 60.0 / kSlowClick, 1.0);
        const double change = kFastClicks * kFastClick;
        size_t onClick = 0;
        for (const auto& beat : staged["beats"]) {
            const double t = beat["time"].get<double>();
            const double period = t < change ? kFastClick : kSlowClick;
            // The time since the last click, counted from the start of the part the beat lies in.
            // A beat at 0.45 s has phase 0.45, but is only 0.045 s from the next click, so the
            // check takes the smaller distance and counts it as on the click.
            const double phase = std::fmod(t < change ? t : t - change, period);
            if (std::min(phase, period - phase) <= 0.07) ++onClick;
        }
        // The slow part has 30.2785 / 0.660479 = 45.8, cut to 45, whole periods, and one click
        // more than periods because the first falls on the change itself. With the 60 fast ones
        // that makes 106 clicks, so at least 100 beats must be on a click and at most 108 may be
        // reported.
        const size_t clicks = kFastClicks + static_cast<size_t>((60.0 - change) / kSlowClick) + 1;
        EXPECT_GE(onClick, clicks * 95 / 100);
        EXPECT_LE(staged["beats"].size(), clicks + 2);
        const RunResult narrow = Vorn("beats clicks.wav --format json --tempo-range 150:300");
        ASSERT_EQ(narrow.status, 0) << narrow.err;
        const nlohmann::json doubled = nlohmann::json::parse(narrow.out);
        ASSERT_FALSE(doubled["tempo"].empty());
        // The range 150:300 leaves out the true 121.125 BPM, so the stage must report its double,
        // 242.25. The range 100:150 below, whose ends are only a factor of 1.5 apart, is refused
        // as a bad option.
        EXPECT_NEAR(doubled["tempo"].front()["bpmStart"].get<double>(), 120.0 / kFastClick, 2.0);
        EXPECT_EQ(Vorn("beats clicks.wav --tempo-range 100:150").status, 2);
    }
    // What the golden output holds: both tempi of the click track, the
    // change after the last fast click, and a beat just before nearly every click.
    const nlohmann::json json = nlohmann::json::parse(Golden("beats.json"));
    const auto& tempo = json["tempoSegments"];
    ASSERT_EQ(tempo.size(), 2u);
    EXPECT_NEAR(tempo[0]["bpm"].get<double>(), 121.125, 0.001);
    EXPECT_NEAR(tempo[1]["bpm"].get<double>(), 90.843, 0.001);
    EXPECT_LT(tempo[0]["start"].get<double>(), 0.05);
    const double change = kFastClicks * kFastClick;
    EXPECT_EQ(tempo[0]["end"], tempo[1]["start"]);
    EXPECT_GT(tempo[0]["end"].get<double>(), change);
    // The detector may notice the change late but not early: its first segment must end between
    // 29.72 and 39.72 s.
    EXPECT_LT(tempo[0]["end"].get<double>(), change + 10.0);
    EXPECT_GT(tempo[1]["end"].get<double>(), 59.5);
    const size_t clicks = kFastClicks + static_cast<size_t>((60.0 - change) / kSlowClick) + 1;
    EXPECT_GE(json["beats"].size(), clicks * 95 / 100);
    for (const auto& beat : json["beats"]) {
        // A record's time lies up to 40 ms before the click it holds.
        const double t = beat["time"].get<double>() + 0.04;
        // The last click at or before the shifted time. A beat at 0.470 s is shifted to 0.510, its
        // click is at 0.495, and the distance of 0.015 passes; a beat at 0.500 s, just after that
        // click, is shifted to 0.540, and 0.045 fails. So a beat may come early by up to 40 ms,
        // but not late.
        const double click = t < change ? std::floor(t / kFastClick) * kFastClick
                                        : change + std::floor((t - change) / kSlowClick) * kSlowClick;
        EXPECT_LE(t - click, 0.04) << "beat at " << beat["time"];
    }
}

TEST_F(Cli, VideoFrameworksPrintEveryFormatAsExpected) {
    // The forms without the file name come from the saved scan.
    for (const std::string framework : {"av", "video"}) {
        const std::string state = " --save-state " + framework + ".state";
        for (const std::string format : {"table", "json", "csv", "edl", "chapters"}) {
            SCOPED_TRACE(framework + " " + format);
            // The order of the formats matters: the table run comes first and saves the state that
            // the csv, edl and chapters runs load. The JSON run scans the file again.
            const std::string input = format == "table" ? "broadcast.mkv" + state
                                      : format == "json" ? std::string("broadcast.mkv")
                                                         : "--load-state " + framework + ".state";
            const RunResult run = Vorn("find " + input + " --framework " + framework + " --format " + format);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, Golden("find-" + framework + "." + format));
        }
    }
    const std::vector<double> cuts = Broadcast().Cuts();
    const auto isCut = [&](double t) {
        for (double cut : cuts) {
            // 0.05 s is a little more than one picture of 0.04 s. Cuts() does not hold the end of
            // the broadcast, so a segment that ended there would not count as ending at a cut.
            if (std::fabs(t - cut) < 0.05) return true;
        }
        return false;
    };
    // The pictures set the advertising block apart, from the first black to the last.
    const nlohmann::json av = nlohmann::json::parse(Golden("find-av.json"));
    ASSERT_EQ(av["segments"].size(), 3u);
    EXPECT_EQ(av["segments"][1]["kind"], "advertising");
    // 150 s is the end of the first 15 shots and 218 s the start of the second programme block;
    // the black between the spots does not divide the block.
    EXPECT_NEAR(av["segments"][1]["start"].get<double>(), 150.0, 0.05);
    EXPECT_NEAR(av["segments"][1]["end"].get<double>(), 218.0, 0.05);
    EXPECT_EQ(av["segments"][2]["kind"], "programme");
    // The audio alone hears no block there.
    const RunResult audio = Vorn("find broadcast.mkv --framework audio --format json");
    ASSERT_EQ(audio.status, 0) << audio.err;
    const nlohmann::json heard = nlohmann::json::parse(audio.out);
    for (const auto& segment : heard["segments"]) EXPECT_EQ(segment["kind"], "programme");
    // Video segments end at the shot cuts, returning shots sharing a group.
    const nlohmann::json video = nlohmann::json::parse(Golden("find-video.json"));
    ASSERT_GT(video["segments"].size(), 30u);
    for (const auto& segment : video["segments"]) {
        EXPECT_TRUE(segment.contains("group"));
        EXPECT_TRUE(isCut(segment["end"].get<double>())) << "segment end " << segment["end"];
    }
    // Segments 0 and 3 are shots of the same grey, 70, while segment 1 has 100. This assumes that
    // the first four segments are the first four shots.
    EXPECT_EQ(video["segments"][0]["group"], video["segments"][3]["group"]);
    EXPECT_NE(video["segments"][0]["group"], video["segments"][1]["group"]);
}

// Ctrl-C as soon as the tool listens for it: each scan stops with "user break".
TEST_F(Cli, InterruptCancelsWithStatus130) {
    // Only the first command names these targets. They must survive the interrupt unchanged, and
    // the count of three entries at the end shows that no temporary stays behind.
    const std::filesystem::path folder = s_dir->Path("break-targets");
    std::filesystem::create_directories(folder);
    for (const char* name : {"out.txt", "scan.state", "trace.txt"}) WriteBytes(folder / name, {'o', 'l', 'd'});
    const std::vector<std::vector<const char*>> commands = {
        {"find", "long.wav", "--output", "break-targets/out.txt", "--save-state", "break-targets/scan.state",
         "--trace", "break-targets/trace.txt", "--framework", "audio"},
        {"find", "broadcast.mkv", "--framework", "av"},
        {"find", "broadcast.mkv", "--framework", "video"},
        {"beats", "clicks.wav"},
    };
    const std::string err = s_dir->Path("break.txt").string();
    for (const std::vector<const char*>& command : commands) {
        // The last argument is part of the trace because the two runs on broadcast.mkv differ only
        // in the framework.
        SCOPED_TRACE(std::string(command[0]) + " " + command[1] + " " + command.back());
        const InterruptedRun run = RunAndInterrupt(VORN_TOOL_PATH, s_dir->Path("").string(),
                                                   std::vector<std::string>(command.begin(), command.end()), err);
        ASSERT_TRUE(run.listened);
        ASSERT_TRUE(run.exited);
        // 130 is 128 plus 2, the number of SIGINT, the status shells use for a command ended by
        // Ctrl-C. The tool exits with it by itself, after printing its message.
        EXPECT_EQ(run.status, 130);
        EXPECT_EQ(run.err, "vorn: user break\n");
    }
    for (const char* name : {"out.txt", "scan.state", "trace.txt"}) EXPECT_EQ(ReadText(folder / name), "old") << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

TEST_F(Cli, SeveralFilesGiveOneResultEachAndTheWorstStatus) {
    // A file that is not media beside good ones, and one that does not exist.
    {
        std::FILE* broken = std::fopen(s_dir->Path("broken.wav").string().c_str(), "wb");
        ASSERT_NE(broken, nullptr);
        std::fputs("RIFF, but nothing a decoder could read", broken);
        std::fclose(broken);
    }
    // Good files stand before, between and after the bad ones, and four jobs work on them at once.
    // The good ones must still be finished, and the run ends with the worst status of them all.
    const RunResult run = Vorn("find show.wav missing.wav broken.wav show-copy.wav --framework audio --jobs 4 "
                               "--output-dir results --format json --quiet");
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("missing.wav"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("broken.wav"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(s_dir->Path("results/broken.json")));
    EXPECT_NE(run.out.find("broken.wav          3  cannot be analysed"), std::string::npos) << run.out;
    // Each result is the one a run on that file alone gives.
    const std::string alone = Golden("find.json");
    EXPECT_EQ(ReadText(s_dir->Path("results/show.json").string()), alone);
    std::string copy = alone;
    // Replaces the first occurrence only; 8 is the length of "show.wav". Since show-copy.wav has
    // the same samples, the file's name is the one difference allowed between the two results.
    copy.replace(copy.find("show.wav"), 8, "show-copy.wav");
    EXPECT_EQ(ReadText(s_dir->Path("results/show-copy.json").string()), copy);
    EXPECT_FALSE(std::filesystem::exists(s_dir->Path("results/missing.json")));
    // The blanks are part of the check: the summary fills the file name up to 20 characters before
    // the status.
    EXPECT_NE(run.out.find("show.wav            0  done: results/show.json"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("missing.wav         3  cannot be analysed"), std::string::npos) << run.out;

    // Tables of several files go to standard output one after the other.
    const RunResult tables = Vorn("find show.wav show.wav --framework audio --quiet");
    EXPECT_EQ(tables.status, 0) << tables.err;
    const std::string table = "== show.wav\n" + Golden("find.table") + "\n";
    // Compares only as much as the two tables take up, so whatever is printed after them does not
    // matter here.
    EXPECT_EQ(tables.out.substr(0, 2 * table.size()), table + table);
}

TEST_F(Cli, SeveralFilesRefuseWhatTakesOneFile) {
    // The messages are parts of the line, not the whole. In the case of sub/show.wav the two
    // inputs differ only in their folder, so both results would get the same name in the output
    // folder; the expected status is 2, a bad command line, not the 3 of an input that fails.
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"find show.wav long.wav --output all.json", "--output takes one file"},
        {"find show.wav long.wav --plot all.svg", "--plot takes one file"},
        {"find show.wav long.wav --save-state all.state", "--save-state takes one file"},
        {"beats show.wav long.wav --format csv", "several files need --output-dir for --format csv"},
        {"find show.wav sub/show.wav --output-dir results", "would both write"},
        {"find show.wav long.wav --jobs 0", "--jobs"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.arguments);
        const RunResult run = Vorn(test.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace VornTest
