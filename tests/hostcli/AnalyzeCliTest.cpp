// vorn analyze run as a user runs it, on a recording made by the test.
// VORN_UPDATE_GOLDEN=1 rewrites its golden files from the current output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/BroadcastFile.h"
#include "tests/support/InterruptedRun.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

// What one run of the tool left behind: its exit status, or -1 when the command did not exit
// normally, and the full text of both output streams.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// The tests share one folder and one encoded recording, made once for the suite. Files written by
// one test are still there for the next, so tests that look for a file or count files remove old
// ones first.
class AnalyzeCli : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite. The results of the encoding
    // are not checked here; SetUp looks for the recording before each test.
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        Ffmpeg(BroadcastArguments("-c:v mpeg2video -threads 1 -g 12 -b:v 600k", "-c:a mp2 -b:a 192k", 1152,
                                  s_dir->Path("broadcast.mpg").string()));
        // Three seconds of sound without a picture, the input that RefusalsHaveTheirStatus expects
        // to be turned down with status 3.
        Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -c:a pcm_s16le " + s_dir->Path("tone.wav").string());
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(s_dir->Path("broadcast.mpg"))); }

    // Runs vorn in the test folder, the component's trace lines into trace.txt.
    static RunResult Vorn(const std::string& arguments) {
        // Each run overwrites the same two files, so their text is read into the result before the
        // next run starts.
        const std::string out = s_dir->Path("stdout.txt").string();
        const std::string err = s_dir->Path("stderr.txt").string();
        // The change of folder lets the arguments name files relative to the test folder. The
        // arguments go to the shell unquoted and are split at spaces. Standard input is /dev/null,
        // so the tool cannot wait for typing.
        const std::string command = "cd '" + s_dir->Path("").string() + "' && '" VORN_TOOL_PATH "' " + arguments +
                                    " >'" + out + "' 2>'" + err + "' </dev/null";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so the macros have to unpack it.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
    }
    // Vorn adds no trace option itself, so callers that run find or beats through it must pass
    // --trace on their own. Without it the trace lines would have no file to go to and could upset
    // checks on the error text.
    static RunResult Analyze(const std::string& arguments) { return Vorn("analyze " + arguments + " --trace trace.txt"); }

    // With the variable set to any value, even an empty one, the text is written first and then
    // read back, so the comparison in the caller passes. Without it the stored file decides.
    static std::string Golden(const std::string& name, const std::string& text) {
        const std::string path = std::string(VORN_GOLDEN_DIR "/") + name;
        if (std::getenv("VORN_UPDATE_GOLDEN")) WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        return ReadText(path);
    }

    // Static because GoogleTest makes a new fixture object for each test while the folder has to
    // outlive them.
    static TempDir* s_dir;
};

TempDir* AnalyzeCli::s_dir = nullptr;

// The stages' lists by default; --raw prints the component's lists alone,
// as before the stages.
TEST_F(AnalyzeCli, PrintsEveryFormatAsExpected) {
    for (const char* format : {"table", "json", "csv", "edl", "chapters"}) {
        // The golden name is the prefix plus the format: json with --raw is compared with
        // analyze.json, json without it with analyze-stages.json.
        for (const auto& [arguments, golden] : {std::pair<std::string, std::string>{"", "analyze-stages."},
                                                {" --raw", "analyze."}}) {
            SCOPED_TRACE(std::string(format) + arguments);
            const RunResult run = Analyze(std::string("broadcast.mpg --format ") + format + arguments);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, Golden(golden + format, run.out));
        }
    }
    const RunResult cutList = Analyze("broadcast.mpg --cut-list");
    EXPECT_EQ(cutList.status, 0) << cutList.err;
    EXPECT_EQ(cutList.out, Golden("analyze-stages.cutlist", cutList.out));
}

// The default document holds the raw one: the component's tempo segments and
// beats under "detector", every other list unchanged, and the stages' lists.
TEST_F(AnalyzeCli, TheStagesComeBesideTheComponentsLists) {
    // The tempo range and the shortest break are settings of the stages, so giving them to this
    // run alone must not change the component's lists.
    const RunResult staged = Analyze("broadcast.mpg --format json --tempo-range 50:150 --min-break 15");
    const RunResult raw = Analyze("broadcast.mpg --format json --raw");
    ASSERT_EQ(staged.status, 0) << staged.err;
    ASSERT_EQ(raw.status, 0) << raw.err;
    // Left non-const on purpose of the lookups: [] on a missing key then inserts null and the
    // comparison fails, whereas a const document requires the key to exist.
    nlohmann::json all = nlohmann::json::parse(staged.out);
    const nlohmann::json component = nlohmann::json::parse(raw.out);
    EXPECT_EQ(all["schema"], 2);
    EXPECT_EQ(component["schema"], 1);
    EXPECT_EQ(all["detector"]["tempoSegments"], component["tempoSegments"]);
    EXPECT_EQ(all["detector"]["beats"], component["beats"]);
    EXPECT_EQ(all["parameters"]["tempoRange"], nlohmann::json::parse("[50.0, 150.0]"));
    EXPECT_EQ(all["parameters"]["minBreak"], 15.0);
    EXPECT_EQ(all["parameters"]["minSpot"], 5.0);
    for (const char* key : {"segments", "blackScenes", "scenes", "contentSegments", "region"}) {
        EXPECT_EQ(all[key], component[key]) << key;
    }
    // contains has to run before these keys are read with [], because such a read on the non-const
    // document would insert a missing key and make this check pass.
    for (const char* key : {"cuts", "shots", "breaks", "spots", "programme", "tempo", "beats"}) {
        EXPECT_TRUE(all.contains(key)) << key;
        // beats is the one key found in both documents: the raw one holds the component's beats
        // there, the default one the stage's, with the component's moved under detector.
        EXPECT_FALSE(component.contains(key) && std::string(key) != "beats") << key;
    }
    EXPECT_FALSE(all["shots"].empty());
    EXPECT_FALSE(all["programme"].empty());
    // The click track at 120 BPM, the stage's tempo within the range.
    ASSERT_FALSE(all["tempo"].empty());
    EXPECT_NEAR(all["tempo"].back()["bpmStart"].get<double>(), 120.0, 2.0);

    struct Case {
        const char* arguments;
        const char* message;
    };
    // Wrong settings end with status 2, a message on the error stream and nothing on standard
    // output. The range 100:150 is well formed and still refused, while 50:150 is accepted above.
    const Case refusals[] = {
        {"broadcast.mpg --tempo-range 100", "--tempo-range takes MIN:MAX"},
        {"broadcast.mpg --tempo-range 100:150", "tempo"},
        {"broadcast.mpg --min-spot -2", "minSpot"},
        {"broadcast.mpg --min-spot 30 --max-spot 20", "Spot"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Analyze(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// The lists equal what find and beats print on their own.
TEST_F(AnalyzeCli, ListsEqualThoseOfFindAndBeats) {
    // The three runs cover the same region from 3 to 95 s; with different bounds the lists could
    // not be compared.
    const RunResult analyzed = Analyze("broadcast.mpg --format json --start 3 --end 95 --raw");
    const RunResult found = Vorn("find broadcast.mpg --format json --start 3 --end 95 --trace trace.txt");
    const RunResult beats = Vorn("beats broadcast.mpg --format json --start 3 --end 95 --trace trace.txt --raw");
    ASSERT_EQ(analyzed.status, 0) << analyzed.err;
    ASSERT_EQ(found.status, 0) << found.err;
    ASSERT_EQ(beats.status, 0) << beats.err;
    const nlohmann::json all = nlohmann::json::parse(analyzed.out);
    EXPECT_EQ(all["segments"], nlohmann::json::parse(found.out)["segments"]);
    EXPECT_EQ(all["tempoSegments"], nlohmann::json::parse(beats.out)["tempoSegments"]);
    EXPECT_EQ(all["beats"], nlohmann::json::parse(beats.out)["beats"]);
    // Two empty lists would also be equal, so the comparison above means something only if there
    // are beats.
    EXPECT_FALSE(all["beats"].empty());
    EXPECT_EQ(all["region"]["start"], 3.0);
    EXPECT_EQ(all["region"]["end"], 95.0);

    // The beat stage gives the same over the same region whether it rides on
    // the pass or on the beat detector's decoding.
    const RunResult staged = Analyze("broadcast.mpg --format json --start 3 --end 95");
    const RunResult stagedBeats = Vorn("beats broadcast.mpg --format json --start 3 --end 95 --trace trace.txt");
    ASSERT_EQ(staged.status, 0) << staged.err;
    ASSERT_EQ(stagedBeats.status, 0) << stagedBeats.err;
    const nlohmann::json fromPass = nlohmann::json::parse(staged.out);
    const nlohmann::json fromBeats = nlohmann::json::parse(stagedBeats.out);
    EXPECT_EQ(fromPass["tempo"], fromBeats["tempo"]);
    EXPECT_EQ(fromPass["beats"], fromBeats["beats"]);
    EXPECT_FALSE(fromPass["beats"].empty());
    EXPECT_EQ(fromPass["detector"]["beats"], fromBeats["detector"]["beats"]);
}

// Saves once, then loads the states with the same, with changed and with unsupported settings,
// comparing each result with the saved run or with a fresh one.
TEST_F(AnalyzeCli, SavedStatesGiveTheSameOutputWithoutDecoding) {
    const RunResult saved = Analyze("broadcast.mpg --format json --save-state states");
    ASSERT_EQ(saved.status, 0) << saved.err;
    for (const char* name : {"finder.state", "analyzer.state", "beats.json", "stages.json"}) {
        EXPECT_TRUE(std::filesystem::exists(s_dir->Path("states/" + std::string(name)))) << name;
    }
    // No FILE: the states alone.
    const RunResult loaded = Analyze("--load-state states --format json");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    // The whole text must match, so the parameters and the stages' lists have to survive the round
    // trip as well as the component's lists.
    EXPECT_EQ(loaded.out, saved.out);

    // Other parameters from the states equal a fresh run with them; the stages'
    // lists stay the saved ones, said so when other settings are asked for.
    const std::string other = " --format json --black-threshold 17 --scene-threshold 1 --content-sensitivity 0.9"
                              " --finder-sensitivity 0.2 --raw";
    // --raw leaves the stages' lists out of both documents, so only lists that can be worked out
    // again from the states are compared.
    const RunResult fresh = Analyze("broadcast.mpg" + other);
    const RunResult reloaded = Analyze("--load-state states" + other);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    ASSERT_EQ(reloaded.status, 0) << reloaded.err;
    EXPECT_EQ(reloaded.out, fresh.out);
    // Guards the equality above: had the tool ignored the new settings in both runs, the texts
    // would still agree with each other.
    EXPECT_NE(reloaded.out, saved.out);
    EXPECT_EQ(nlohmann::json::parse(reloaded.out)["parameters"]["blackThreshold"], 17.0);
    // Asking for another shortest break is no error: the status stays 0, the note goes to the
    // error stream and the output equals the saved one.
    const RunResult settings = Analyze("--load-state states --format json --min-break 30");
    EXPECT_EQ(settings.status, 0);
    EXPECT_NE(settings.err.find("the saved stage lists keep their settings"), std::string::npos) << settings.err;
    EXPECT_EQ(settings.out, saved.out);

    // The beats cannot be picked again from the states: the saved ones, said so.
    const RunResult beats = Analyze("--load-state states --format json --beat-sensitivity 0.9");
    EXPECT_EQ(beats.status, 0);
    // The saving run gave no beat sensitivity, so 0.500 is the tool's default as stored with the
    // beats.
    EXPECT_EQ(beats.err, "vorn: the saved beats keep their sensitivity 0.500\n");
    EXPECT_EQ(nlohmann::json::parse(beats.out)["beats"], nlohmann::json::parse(saved.out)["beats"]);
}

TEST_F(AnalyzeCli, WritesOutputAndTimelineFiles) {
    // Removes the result of an earlier test or repeat, which could otherwise stand in for a file
    // this run failed to write.
    std::filesystem::remove(s_dir->Path("result.csv"));
    const RunResult run = Analyze("broadcast.mpg --format csv --output result.csv --plot timeline.svg");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // Uses the same golden file as the csv format on standard output, so --output must write
    // exactly what would have been printed.
    EXPECT_EQ(ReadText(s_dir->Path("result.csv")), Golden("analyze-stages.csv", ReadText(s_dir->Path("result.csv"))));
    const std::string svg = ReadText(s_dir->Path("timeline.svg"));
    for (const char* track : {">level<", ">segments<", ">black<", ">scenes<", ">content<", ">tempo<", ">beats<", "<polyline"}) {
        EXPECT_NE(svg.find(track), std::string::npos) << track;
    }
    // Nothing but the two files is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(s_dir->Path(""))) {
        // Matches names with something after the extension, such as result.csv.x, but not
        // result.csv itself.
        EXPECT_EQ(entry.path().filename().string().find(".csv."), std::string::npos) << entry.path();
    }
}

// One JPEG per shot, 160 pixels wide, showing the picture at the shot's
// middle (the grey of the generated part there), linked from the timeline,
// which draws the stages' tracks.
TEST_F(AnalyzeCli, ThumbnailsShowEachShotAndTheTimelineLinksThem) {
    // Old pictures would spoil the file count below. The folder is not made again here, so the
    // tool has to create it, while the folder for the timeline is made by the test.
    std::filesystem::remove_all(s_dir->Path("thumbs"));
    std::filesystem::create_directories(s_dir->Path("plots"));
    const RunResult run = Analyze("broadcast.mpg --format json --thumbnails thumbs --plot plots/timeline.svg");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json shots = nlohmann::json::parse(run.out)["shots"];
    ASSERT_GE(shots.size(), 8u);
    // Greys of the generated parts (tests/support/BroadcastFile.cpp), black 0.
    const std::pair<double, int> parts[] = {{10, 70},  {20, 100}, {30, 130}, {32, 0},  {40, 180}, {48, 60}, {50, 0},
                                            {58, 150}, {66, 40},  {68, 0},   {78, 90}, {88, 120}, {98, 70}};
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(s_dir->Path("thumbs"))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        char name[32];
        // File numbers start at 1 and have four digits: index 0 is shot-0001.jpg.
        std::snprintf(name, sizeof name, "shot-%04zu.jpg", i + 1);
        SCOPED_TRACE(name);
        const std::vector<uint8_t> jpeg = ReadBytes(s_dir->Path("thumbs") / name);
        ASSERT_GT(jpeg.size(), 4u);
        // A JPEG starts with the bytes FF D8 and ends with FF D9, so a file cut off while being
        // written fails the last two checks.
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
        EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
        const std::filesystem::path grey = s_dir->Path("thumb.gray");
        ASSERT_TRUE(Ffmpeg("-i " + (s_dir->Path("thumbs") / name).string() + " -f rawvideo -pix_fmt gray " + grey.string()));
        const std::vector<uint8_t> pixels = ReadBytes(grey);
        // One byte per pixel gives 19200 bytes for 160 by 120, which also proves the size of the
        // picture and keeps the index below in range.
        ASSERT_EQ(pixels.size(), 160u * 120u);
        const double middle = (shots[i]["start"].get<double>() + shots[i]["end"].get<double>()) / 2.0;
        int expected = 0;
        // Each entry holds the end of a part in seconds and its grey, in rising order, so the
        // first end beyond the middle decides. A middle of 25 s passes 10 and 20 and stops at 30,
        // giving 130; 31 s stops at 32, giving black.
        for (const auto& [end, level] : parts) {
            if (middle < end) {
                expected = level;
                break;
            }
        }
        // Reads column 60 of row 60. The tolerance of 8 leaves room for the losses of the video
        // and JPEG coding.
        EXPECT_NEAR(pixels[60 * 160 + 60], expected, 8) << "at " << middle << " s";
    }
    const std::string svg = ReadText(s_dir->Path("plots/timeline.svg"));
    // The link is relative to the folder of the timeline, not to the working folder, hence the
    // step up out of plots.
    EXPECT_NE(svg.find("href=\"../thumbs/shot-0001.jpg\""), std::string::npos);
    for (const char* track : {">cuts<", ">shots<", ">programme<", ">breaks<", ">spots<", ">stage tempo<", ">stage beats<"}) {
        EXPECT_NE(svg.find(track), std::string::npos) << track;
    }
    // Raw output has no shots to picture, so the two options together are refused as a usage
    // error.
    const RunResult raw = Analyze("broadcast.mpg --raw --thumbnails thumbs");
    EXPECT_EQ(raw.status, 2);
    EXPECT_NE(raw.err.find("--thumbnails needs the shots"), std::string::npos) << raw.err;
}

TEST_F(AnalyzeCli, RefusalsHaveTheirStatus) {
    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    // Status 2 stands for arguments that cannot be used, 3 for input or states that cannot be read
    // or analysed, and 5 for output that cannot be written.
    const Case cases[] = {
        {"", 2, "analyze needs a FILE or --load-state"},
        {"broadcast.mpg --black-threshold -1", 2, "must not be negative"},
        {"broadcast.mpg --start 200", 2, "--start lies at or beyond the end"},
        {"missing.mpg", 3, "error"},
        {"tone.wav", 3, "error"},
        {"--load-state nowhere", 3, "no state"},
        {"broadcast.mpg --output no/such/folder/out.json", 5, "cannot write"},
        {"broadcast.mpg broadcast.mpg --thumbnails thumbs", 2, "--thumbnails takes one file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = Analyze(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// A clip without audio gives its cuts and shots, and says how it was heard.
TEST_F(AnalyzeCli, AClipWithoutAudioGivesItsShots) {
    // Joins 3 s of a test pattern and 3 s of a fractal into one video stream without audio, so the
    // only cut is due at 3.0 s. The fractal source has no end of its own and must be trimmed.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=s=160x90:r=25:d=3 -f lavfi -i mandelbrot=s=160x90:r=25 -filter_complex "
                       "\"[1:v]trim=duration=3,format=yuv420p[m];[0:v][m]concat=n=2:v=1:a=0\" -c:v mpeg4 -q:v 3 " +
                       s_dir->Path("mute.mkv").string()));
    const RunResult run = Analyze("mute.mkv --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("vorn: 'mute.mkv' has no audio stream: analysed with silence in its place"), std::string::npos)
        << run.err;
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    // value falls back to false when the key is absent, so a missing flag fails the check instead
    // of throwing.
    EXPECT_EQ(doc.value("silentAudio", false), true);
    ASSERT_EQ(doc["cuts"].size(), 1u);
    // The tolerance is just over one picture, which lasts 0.04 s at 25 per second.
    EXPECT_NEAR(doc["cuts"][0]["time"].get<double>(), 3.0, 0.05);
    EXPECT_EQ(doc["shots"].size(), 2u);
    EXPECT_TRUE(doc["beats"].empty());
    // the states give the same document again
    ASSERT_EQ(Analyze("mute.mkv --format json --save-state mute-states").status, 0);
    const RunResult loaded = Analyze("--load-state mute-states --format json");
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(loaded.out, run.out);
}

// Ctrl-C as soon as the tool listens for it: status 130, "user break", and
// neither the output file nor a temporary one is left.
TEST_F(AnalyzeCli, InterruptLeavesNoOutputFile) {
    const std::string err = s_dir->Path("break.txt").string();
    // A file left by an earlier repeat would be taken for one left by the interrupted run.
    std::filesystem::remove(s_dir->Path("interrupted.json"));
    const InterruptedRun run = RunAndInterrupt(
        VORN_TOOL_PATH, s_dir->Path("").string(),
        {"analyze", "broadcast.mpg", "--format", "json", "--output", "interrupted.json", "--trace", "trace.txt"}, err);
    // The status and the message mean something only if the tool was listening when the signal
    // came and then ended, so both are asserted first.
    ASSERT_TRUE(run.listened);
    ASSERT_TRUE(run.exited);
    // By shell custom a program ended by a signal reports 128 plus its number, and SIGINT is 2.
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "vorn: user break\n");
    for (const auto& entry : std::filesystem::directory_iterator(s_dir->Path(""))) {
        // Searches for the name as part of each file name, so a temporary file with something
        // added before or after it is found too.
        EXPECT_EQ(entry.path().filename().string().find("interrupted.json"), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace VornTest
