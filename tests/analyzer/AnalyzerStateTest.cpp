// The analyzer's state file and text traces: exact bytes, round trips,
// hostile files, and the trace files' text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/Analyzer.h"
#include "tests/support/Capture.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

// Copies the value as it lies in memory, in the machine's byte order and with any padding, so T
// must be trivially copyable and its sizeof must match the size given in the record header.
template <class T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
}

// A record header of a state file.
void Header(std::vector<uint8_t>& bytes, const GUID& type, uint32_t size, int32_t count) {
    // The header takes 16 + 4 + 4 = 24 bytes. The size is that of one record, so size times count
    // bytes follow: six frame colours of 12 bytes make 72.
    Append(bytes, type);
    Append(bytes, size);
    Append(bytes, count);
}

// The 17 properties of the bag in index order, each with its index, its name, 1 for a list or 0
// for a single value, the number of values, and the state: 0 undefined, 2 set, 3 computed. In a
// fresh analyzer only the scene history length is computed.
const char* const kFreshSaveTrace =
    "0 : Native video info 0 0 0\n"
    "1 : Native audio info 0 0 0\n"
    "2 : Audio window 0 0 0\n"
    "3 : Scene History Length 0 1 3\n"
    "4 : Video Sample Time 1 0 0\n"
    "5 : Frame Color 1 0 0\n"
    "6 : Min audio level 1 0 0\n"
    "7 : Audio Data 1 0 0\n"
    "8 : Bw. Video Cont. 1 0 0\n"
    "9 : Fw. Video Cont. 1 0 0\n"
    "10 : Frame Continuity 1 0 0\n"
    "11 : Luminance Dist. 1 0 0\n"
    "12 : Frame Derivatives 1 0 0\n"
    "13 : Audio Density 1 0 0\n"
    "14 : Audio Separator 0 0 0\n"
    "15 : Smoothed BW Cont. 1 0 0\n"
    "16 : Smoothed FW Cont. 1 0 0\n";

// Gives each test a folder of its own, since gtest builds a new fixture for every test, and the
// two ways through a file: SavedRecording from an analysis to bytes, Load from bytes to an
// analyzer.
class AnalyzerState : public ::testing::Test {
protected:
    // The state file of SmallRecording(seconds, ...), analysed in a fresh analyzer.
    std::vector<uint8_t> SavedRecording(const std::string& name, int seconds, uint8_t a, uint8_t b) {
        // EXPECT and not ASSERT, because a fatal check returns without a value and can't stand in
        // a function that returns one.
        Analyzer analyzer;
        TraceCapture quiet;
        EXPECT_EQ(SmallRecording(seconds, a, b).Run(analyzer.Get()), VornCom::kSOk);
        EXPECT_EQ(analyzer->SaveState(dir.Wide(name).c_str()), VornCom::kSOk);
        return ReadBytes(dir.Path(name));
    }

    // Every call overwrites the same file, so a test may load any number of times. The trace is
    // captured to keep it out of the test output, and the result is left for the caller to judge.
    HResult Load(Analyzer& analyzer, const std::vector<uint8_t>& bytes) {
        WriteBytes(dir.Path("load.state"), bytes);
        TraceCapture quiet;
        return analyzer->LoadState(dir.Wide("load.state").c_str());
    }

    TempDir dir;
};

TEST_F(AnalyzerState, RefusalsLeaveTheAnalysisUntouched) {
    Analyzer analyzer;
    EXPECT_EQ(analyzer->SaveState(nullptr), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->LoadState(nullptr), VornCom::kEInvalidArg);
    // A file that can't be opened gives the plain errno value, here and for the load below, and
    // not one of the HResult constants.
    EXPECT_EQ(analyzer->SaveState(dir.Wide("missing/folder/state").c_str()), ENOENT);
    const VornCom::WAVEFORMATEX format = SmallRecording(2, 1, 2).AudioFormat();
    // Something has to be there to lose: a load that succeeds empties the analyzer first, so the
    // format still being SET at the end shows that a failed open comes before any clearing.
    analyzer->SetAudioFormat(&format);
    TraceCapture trace;
    EXPECT_EQ(analyzer->LoadState(dir.Wide("absent.state").c_str()), ENOENT);
    EXPECT_EQ(trace.Text(), "file not found \n");
    EXPECT_EQ(analyzer.State<NativeAudioInfo>(), PropertyState::SET);
}

TEST_F(AnalyzerState, SavesOnlyWhatWasSetFromOutside) {
    Analyzer analyzer;
    {
        // The inner scope ends this capture before the next one of the test begins.
        TraceCapture trace;
        ASSERT_EQ(analyzer->SaveState(dir.Wide("fresh.state").c_str()), VornCom::kSOk);
        EXPECT_EQ(trace.Text(), kFreshSaveTrace);
    }
    // The scene history length has a value but was computed, so it is left out, and with nothing
    // set the file has no bytes at all.
    EXPECT_TRUE(ReadBytes(dir.Path("fresh.state")).empty());

    // Right after the formats: the two format records, 112 + 24 and 18 + 24 bytes.
    const AnalyzerFeed feed = SmallRecording(2, 1, 2);
    const std::vector<uint8_t> video = feed.VideoFormatBytes();
    const VornCom::WAVEFORMATEX audio = feed.AudioFormat();
    analyzer->SetVideoFormat(reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(video.data()));
    analyzer->SetAudioFormat(&audio);
    TraceCapture trace;
    ASSERT_EQ(analyzer->SaveState(dir.Wide("formats.state").c_str()), VornCom::kSOk);
    // The formats now have one value each in state 2. The audio window also has one, but in state
    // 3: it was computed from the audio format and so isn't written to the file.
    const std::string head =
        "0 : Native video info 0 1 2\n1 : Native audio info 0 1 2\n2 : Audio window 0 1 3\n"
        "3 : Scene History Length 0 1 3\n4 : Video Sample Time 1 0 0\n";
    EXPECT_EQ(trace.Text().substr(0, head.size()), head);
    std::vector<uint8_t> expected;
    Header(expected, NativeVideoInfo::kTypeId, 112, 1);
    expected.insert(expected.end(), video.begin(), video.end());
    Header(expected, NativeAudioInfo::kTypeId, 18, 1);
    // This gives the 18 bytes named in the header only because the structure is packed; with
    // natural alignment it would take 20.
    Append(expected, audio);
    const std::vector<uint8_t> saved = ReadBytes(dir.Path("formats.state"));
    EXPECT_EQ(saved.size(), 136u + 42u);
    EXPECT_EQ(saved, expected);
}

TEST_F(AnalyzerState, ARoundTripGivesTheSameDetectorsAndFile) {
    const std::vector<uint8_t> saved = SavedRecording("first.state", 20, 60, 180);
    // A second analysis of the same recording stands for the saved one, which SavedRecording has
    // already let go.
    Analyzer original;
    {
        TraceCapture quiet;
        ASSERT_EQ(SmallRecording(20, 60, 180).Run(original.Get()), VornCom::kSOk);
    }
    Analyzer loaded;
    ASSERT_EQ(Load(loaded, saved), VornCom::kSOk);
    EXPECT_FALSE(loaded->NeedsAudio());
    EXPECT_FALSE(loaded->NeedsVideo());
    TraceCapture quiet;
    const uint32_t contentFlags = kContentCheckLogo | kContentCheckBoundingBox | kContentAddCommercialRating;
    // The original's lists come first and serve as the expected values for the loaded analyzer,
    // which has to compute them from the records of the file alone.
    const std::vector<DetectedSegment> black = original.Detect(IID_IBlackSceneDetector, 0);
    const std::vector<DetectedSegment> scenes = original.Detect(IID_ISceneDetector, kSceneCombineSegments);
    const std::vector<DetectedSegment> content = original.Detect(IID_IContentDetector, contentFlags);
    EXPECT_EQ(black.size(), 1u);
    EXPECT_GT(scenes.size(), 1u);
    EXPECT_EQ(content.size(), 2u);  // the one-second pause dissolves
    EXPECT_TRUE(SameSegments(loaded.Detect(IID_IBlackSceneDetector, 0), black));
    EXPECT_TRUE(SameSegments(loaded.Detect(IID_ISceneDetector, kSceneCombineSegments), scenes));
    EXPECT_TRUE(SameSegments(loaded.Detect(IID_IContentDetector, contentFlags), content));
    // Saved after the detectors have run: neither the recomputed lists nor the detection may add
    // to the file or change a byte of it.
    ASSERT_EQ(loaded->SaveState(dir.Wide("again.state").c_str()), VornCom::kSOk);
    EXPECT_EQ(ReadBytes(dir.Path("again.state")), saved);
}

// Only the video records: the analyzer still needs the audio.
TEST_F(AnalyzerState, NeedsFollowTheLoadedRecords) {
    std::vector<uint8_t> videoOnly;
    // Three dark and three bright colours are the whole file. They are enough to compute a frame
    // continuity for each of them, in state DEFAULT because it didn't come from the file.
    Header(videoOnly, FrameColor::kTypeId, 12, 6);
    for (int i = 0; i < 6; ++i) Append(videoOnly, FrameColor{i < 3 ? 10.0f : 200.0f, 0.0f, 0.0f});
    Analyzer analyzer;
    ASSERT_EQ(Load(analyzer, videoOnly), VornCom::kSOk);
    EXPECT_FALSE(analyzer->NeedsVideo());
    EXPECT_TRUE(analyzer->NeedsAudio());
    EXPECT_EQ(analyzer.State<FrameContinuity>(), PropertyState::DEFAULT);
    EXPECT_EQ(analyzer.Count<FrameContinuity>(), 6);

    // An empty file empties everything; only the history length computes.
    ASSERT_EQ(Load(analyzer, {}), VornCom::kSOk);
    EXPECT_TRUE(analyzer->NeedsVideo());
    EXPECT_TRUE(analyzer->NeedsAudio());
    // Index 3 is the scene history length, which needs no input. Everything else must be gone,
    // including the colours of the load before.
    for (int32_t i = 0; i < analyzer.Bag().GetPropertyCount(); ++i) {
        GUID type;
        analyzer.Bag().GetPropertyId(&type, i);
        EXPECT_EQ(analyzer.Bag().GetPropertyState(type), i == 3 ? PropertyState::DEFAULT : PropertyState::UNDEFINED)
            << i;
    }
}

// A second LoadState recomputes the derived lists from the new records.
TEST_F(AnalyzerState, ASecondLoadRecomputes) {
    const std::vector<uint8_t> first = SavedRecording("a.state", 20, 60, 180);
    const std::vector<uint8_t> second = SavedRecording("b.state", 30, 90, 30);
    Analyzer analyzer;
    ASSERT_EQ(Load(analyzer, first), VornCom::kSOk);
    // The recordings have 25 pictures a second: 20 s give 500 entries here and 30 s give 750 after
    // the second load.
    EXPECT_EQ(analyzer.Count<FrameContinuity>(), 500);
    // Kept as a plain number, so the old level is still at hand when the second load has replaced
    // the list.
    const float firstSeparator = analyzer.List<AudioSeparator>().at(0).meanLevel;
    ASSERT_EQ(Load(analyzer, second), VornCom::kSOk);
    EXPECT_EQ(analyzer.Count<FrameContinuity>(), 750);
    // The distribution has 100 buckets whatever the length of the recording.
    EXPECT_EQ(analyzer.Count<LuminanceDistribution>(), 100);
    EXPECT_EQ(analyzer.State<AudioLevelDensity>(), PropertyState::DEFAULT);
    EXPECT_NE(analyzer.List<AudioSeparator>().at(0).meanLevel, firstSeparator);
}

// Whatever a file holds, loading ends quickly, never allocates from its
// headers, and the analyzer stays usable.
TEST_F(AnalyzerState, HostileFilesLoadWithinBounds) {
    const std::vector<uint8_t> valid = SavedRecording("valid.state", 20, 60, 180);
    const auto started = std::chrono::steady_clock::now();

    // Truncated anywhere: every length in the first records, then a stride.
    for (size_t length = 0; length <= valid.size(); length += length < 400 ? 1 : 211) {
        // Lengths 0 to 400 come one by one, past the two format records of 136 and 42 bytes, then
        // 611, 822 and so on. Cuts thus fall inside headers as well as inside records.
        SCOPED_TRACE(length);
        Analyzer analyzer;
        ASSERT_EQ(Load(analyzer, std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<long>(length))),
                  VornCom::kSOk);
        EXPECT_LE(analyzer.Count<FrameColor>(), 500);
        // A level takes 16 bytes, so a file of 100 bytes can hold 6 at the most, whatever count
        // its header names.
        EXPECT_LE(analyzer.Count<MinAudioLevel>(), static_cast<int32_t>(length / 16));
    }

    // One forged file, with the number of frame colours that must be there after loading it.
    struct Forged {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t frameColors;
    };
    std::vector<Forged> cases;
    auto colors = [](std::vector<uint8_t>& bytes, int n) {
        for (int i = 0; i < n; ++i) Append(bytes, FrameColor{static_cast<float>(i), 1.0f, 2.0f});
    };
    {
        // The 36 bytes after the header end the reading after three records; the count may not
        // size a buffer or a loop.
        Forged c{"count of 2^31 - 1 with three records", {}, 3};
        Header(c.bytes, FrameColor::kTypeId, 12, INT32_MAX);
        colors(c.bytes, 3);
        cases.push_back(c);
    }
    {
        // The size doesn't fit the 12 bytes of a frame colour, so nothing is stored, and the bytes
        // after the header must not be taken for colours either.
        Forged c{"size of 4 GiB", {}, 0};
        Header(c.bytes, FrameColor::kTypeId, 0xFFFFFFFFu, 1);
        colors(c.bytes, 3);
        cases.push_back(c);
    }
    {
        // Records of no size never move the reading forward, so a loop over the count would run
        // two thousand million times. The next header has to be found right behind the first, at
        // byte 24.
        Forged c{"size 0 and a count of 2^31 - 1", {}, 2};
        Header(c.bytes, FrameColor::kTypeId, 0, INT32_MAX);
        Header(c.bytes, FrameColor::kTypeId, 12, 2);
        colors(c.bytes, 2);
        cases.push_back(c);
    }
    {
        // A negative count means no records: the next header is read at byte 24, not at a place
        // before it.
        Forged c{"negative count", {}, 1};
        Header(c.bytes, FrameColor::kTypeId, 12, -5);
        Header(c.bytes, FrameColor::kTypeId, 12, 1);
        colors(c.bytes, 1);
        cases.push_back(c);
    }
    {
        // The records of an unknown type are passed over by their size, 2 * 12 bytes, so the known
        // header is found at byte 48 and only its own two colours count.
        Forged c{"unknown identifier, then a record", {}, 2};
        Header(c.bytes, GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, 12, 2);
        colors(c.bytes, 2);
        Header(c.bytes, FrameColor::kTypeId, 12, 2);
        colors(c.bytes, 2);
        cases.push_back(c);
    }
    {
        // The header claims about 2^51 bytes, more than 32 bits can express, while 1200 follow.
        // Passing over them has to stop at the end of the file.
        Forged c{"unknown identifier of 2^31 records of 1 MiB", {}, 0};
        Header(c.bytes, GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, 1u << 20, INT32_MAX);
        colors(c.bytes, 100);
        cases.push_back(c);
    }
    for (const Forged& c : cases) {
        SCOPED_TRACE(c.name);
        Analyzer analyzer;
        ASSERT_EQ(Load(analyzer, c.bytes), VornCom::kSOk);
        EXPECT_EQ(analyzer.Count<FrameColor>(), c.frameColors);
    }

    // Computed and format properties with absurd values.
    std::vector<uint8_t> absurd;
    // This value is normally computed, yet a file may bring its own. The largest one must not
    // become the size of a history.
    Header(absurd, SceneHistoryLength::kTypeId, 4, 1);
    Append(absurd, SceneHistoryLength{INT32_MAX});
    NativeVideoInfo video{};
    // 10^10 pixels: the product of the sides doesn't fit in 32 bits.
    video.bmiHeader.width = 100000;
    video.bmiHeader.height = 100000;
    video.avgTimePerFrame = 400000;
    Header(absurd, NativeVideoInfo::kTypeId, 112, 1);
    Append(absurd, video);
    NativeAudioInfo audio{};
    audio.channels = 2;
    audio.samplesPerSec = 0xFFFFFFFFu;
    Header(absurd, NativeAudioInfo::kTypeId, 18, 1);
    Append(absurd, audio);
    Header(absurd, AudioWindowDuration::kTypeId, 8, 1);
    // Low 32 bits of 2^31 - 1: a window of 9.2e11 frames at this rate.
    Append(absurd, AudioWindowDuration{0x17FFFFFFFll});
    // NaN compares false with everything, so code that sorts or divides levels by this separator
    // can't count on one side of a comparison being true.
    Header(absurd, AudioSeparator::kTypeId, 8, 1);
    Append(absurd, AudioSeparator{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()});
    // The span of the first time, from the lowest to the highest 64-bit value, can't be expressed
    // in 64 bits, and the second ends before it starts.
    Header(absurd, VideoSampleTime::kTypeId, 16, 3);
    Append(absurd, VideoSampleTime{INT64_MIN, INT64_MAX});
    Append(absurd, VideoSampleTime{INT64_MAX, INT64_MIN});
    Append(absurd, VideoSampleTime{0, 1});
    // The distribution covers about 0 to 255 in 100 buckets. NaN, -5 and 1e9 all lie outside, so
    // none may be used as a bucket number unchecked.
    Header(absurd, FrameColor::kTypeId, 12, 3);
    Append(absurd, FrameColor{std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f});
    Append(absurd, FrameColor{-5.0f, 0.0f, 0.0f});
    Append(absurd, FrameColor{1e9f, 0.0f, 0.0f});
    Header(absurd, MinAudioLevel::kTypeId, 16, 3);
    for (int64_t time : {INT64_MIN, INT64_MAX, int64_t(0)}) {
        MinAudioLevel level{};
        level.time = time;
        level.level = 1e30f;
        Append(absurd, level);
    }
    // Another computed list given by the file, with its times running backwards from the highest
    // value to the lowest.
    Header(absurd, SmoothedBackwardVideoContinuity::kTypeId, 24, 2);
    for (int64_t time : {INT64_MAX, INT64_MIN}) {
        SmoothedBackwardVideoContinuity record{};
        record.time = time;
        record.logoMatch = 1.0;
        record.boxSimilarity = 1.0;
        Append(absurd, record);
    }
    Analyzer analyzer;
    ASSERT_EQ(Load(analyzer, absurd), VornCom::kSOk);
    TraceCapture quiet;
    // With such input the detectors only have to end with a list; here each gives a single
    // segment.
    EXPECT_EQ(analyzer.Detect(IID_IBlackSceneDetector, 0).size(), 1u);
    EXPECT_EQ(analyzer.Detect(IID_ISceneDetector, kSceneCombineSegments).size(), 1u);
    IContentDetector* content = nullptr;
    // Taken as an interface so that the return value of Detect itself can be checked.
    // QueryInterface adds a reference, which the Release below gives back.
    ASSERT_EQ(analyzer->QueryInterface(IID_IContentDetector, reinterpret_cast<void**>(&content)), VornCom::kSOk);
    // The pieces run from 0 to 2^63 - 1 and back to 0: all empty in the end.
    EXPECT_EQ(content->Detect(0.5, kContentCheckLogo | kContentAddClipRating), VornCom::kSOk);
    EXPECT_EQ(content->GetSegmentCount(), 0);
    content->Release();
    // Both loaded formats lie beyond the bounds: unsupported, nothing allocated.
    EXPECT_EQ(analyzer->BeginVideo(), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->BeginAudio(), VornCom::kEInvalidArg);

    // The clock started after the valid recording was made, so the limit covers the loads and
    // detections alone. A steady clock isn't moved by a change of the system time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

// Runs a test body with the current directory in a fresh folder.
class InFolder {
public:
    // The old directory is read before the change, in the initialiser, or there would be nothing
    // to return to. The current directory belongs to the whole process, so no other thread may
    // rely on it meanwhile.
    explicit InFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Runs on a failed ASSERT too, and before the fixture removes its folder, which some platforms
    // refuse for a current directory.
    ~InFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

// A directory is listed in no fixed order, so the names are sorted to be compared with a literal
// list.
std::vector<std::string> Files(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(AnalyzerState, TraceWithoutSamplesWritesOnlyTheDump) {
    Analyzer analyzer;
    // TraceState takes no path and writes into the current directory.
    InFolder here(dir.Path(""));
    TraceCapture trace;
    analyzer->TraceState();
    EXPECT_EQ(Files(dir.Path("")), std::vector<std::string>{"state.txt"});
    std::string expected = kFreshSaveTrace;
    // The trace lines have no state, and a blank before the line end.
    std::string lines;
    size_t begin = 0;
    for (size_t end; (end = expected.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = expected.substr(begin, end - begin);
        // Drops the last number and keeps one blank: "3 : Scene History Length 0 1 3" becomes "3 :
        // Scene History Length 0 1 " before the line end.
        lines += line.substr(0, line.rfind(' ')) + " \n";
    }
    EXPECT_EQ(trace.Text(), lines);
}

TEST_F(AnalyzerState, TraceFilesOfASmallAnalysis) {
    Analyzer analyzer;
    const std::vector<uint8_t> format = VideoFormat(64, 48);
    analyzer->SetVideoFormat(reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(format.data()));
    TraceCapture quiet;
    ASSERT_EQ(analyzer->BeginVideo(), VornCom::kSOk);
    // Three flat pictures 40 ms apart, with levels chosen so that each step and each bucket below
    // can be worked out by hand.
    const uint8_t lumas[] = {16, 100, 235};
    for (int i = 0; i < 3; ++i) {
        const YV12Picture picture(64, 48, lumas[i]);
        analyzer->AddVideoSample(picture.Bytes().data(), static_cast<int32_t>(picture.Bytes().size()), i * 400000,
                                 (i + 1) * 400000);
    }
    analyzer->EndVideo();
    // Called before the trace, which shows the computed lists as well as the samples.
    analyzer->FinishAnalysis();
    {
        InFolder here(dir.Path(""));
        analyzer->TraceState();
    }
    // The number in a file name is the index of its list in the bag. Lists without entries get no
    // file, nor do single values such as the video format at index 0.
    EXPECT_EQ(Files(dir.Path("")),
              (std::vector<std::string>{"state.txt", "x04.txt", "x05.txt", "x10.txt", "x11.txt", "x12.txt"}));
    // The times are printed in seconds: 400000 units are 0.040.
    EXPECT_EQ(ReadText(dir.Path("x04.txt")), "0.000 0.040 \n0.040 0.080 \n0.080 0.120 \n");
    EXPECT_EQ(ReadText(dir.Path("x05.txt")),
              "16.000 128.000 128.000 \n100.000 128.000 128.000 \n235.000 128.000 128.000 \n");
    EXPECT_EQ(ReadText(dir.Path("x10.txt")), "0.000  \n0.000  \n0.000  \n");
    // The steps are 100 - 16 = 84 and 235 - 100 = 135. The first picture has none before it and
    // shows the step to the next. The second column is the step before less the step after, 84 -
    // 135 = -51, and 0 at both ends.
    EXPECT_EQ(ReadText(dir.Path("x12.txt")), "84.000 0.000 \n84.000 -51.000 \n135.000 0.000 \n");
    const std::string histogram = ReadText(dir.Path("x11.txt"));
    // Each line is one bucket, 2.55 levels wide: its lower bound, its upper bound and its share of
    // the pictures.
    EXPECT_EQ(std::count(histogram.begin(), histogram.end(), '\n'), 100);
    EXPECT_EQ(histogram.substr(0, 19), "0.000 2.550 0.000 \n");
    // Level 16 falls into bucket 6, from 6 * 2.55 = 15.3, level 100 into bucket 39 and level 235
    // into bucket 92, each with one picture of three. The leading line end ties the match to the
    // start of a line.
    EXPECT_NE(histogram.find("\n15.300 17.850 0.333 \n"), std::string::npos);
    EXPECT_NE(histogram.find("\n99.450 102.000 0.333 \n"), std::string::npos);
    EXPECT_NE(histogram.find("\n234.600 237.150 0.333 \n"), std::string::npos);
    // SET marks what came from outside, DEFAULT what was computed, and all that depends on audio
    // stays UNDEFINED. The rate of 25.00 is 10^7 units a second over 400000 a picture, and 64 x 48
    // reduces to 4 : 3.
    EXPECT_EQ(ReadText(dir.Path("state.txt")),
              "-----------------------------------\n"
              "---- P R O P E R T Y --- B A G ----\n"
              "-----------------------------------\n"
              "  [BAG level: 0, # elements : 17 ]\n"
              "    +- Native video info        | SET        | SIMPLE     |\t0\t{64 x 48 @ 25.00, 4 : 3 }\n"
              "    +- Native audio info        | UNDEFINED  | SIMPLE     |\t0\t{undefined}\n"
              "    +- Audio window             | UNDEFINED  | SIMPLE     |\t0\t{undefined}\n"
              "    +- Scene History Length     | DEFAULT    | SIMPLE     |\t0\t{4 }\n"
              "    +- Video Sample Time        | SET        | SIMPLE     |\t3\t <List>\n"
              "    +- Frame Color              | SET        | SIMPLE     |\t3\t <List>\n"
              "    +- Min audio level          | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Audio Data               | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Bw. Video Cont.          | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Fw. Video Cont.          | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Frame Continuity         | DEFAULT    | SIMPLE     |\t3\t <List>\n"
              "    +- Luminance Dist.          | DEFAULT    | SIMPLE     |\t100\t <List>\n"
              "    +- Frame Derivatives        | DEFAULT    | SIMPLE     |\t3\t <List>\n"
              "    +- Audio Density            | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Audio Separator          | UNDEFINED  | SIMPLE     |\t0\t{undefined}\n"
              "    +- Smoothed BW Cont.        | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Smoothed FW Cont.        | UNDEFINED  | SIMPLE     |\t0\t <List>\n");
}

}  // namespace
}  // namespace VornTest
