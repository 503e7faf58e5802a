// The beat detector reading synthetic click tracks through the test library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "beat/BeatDetector.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Capture.h"
#include "tests/support/CodecFolder.h"
#include "tests/support/FakeSource.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;
using VornTestCodec::Observations;
using VornTestCodec::Signal;
using VornTestCodec::SourceDescription;

// Times are counted in units of 100 ns; dividing by 1e7 turns them into seconds.
constexpr int64_t kSecond = 10000000;

// Holds what one GetTempoSegment call reports: times in units of 100 ns, tempo in beats per
// minute.
struct Segment {
    int64_t start;
    int64_t end;
    float tempo;
};

// Gives each test its own detector, held by one reference. The folder is the first member, so it
// is in place before the detector is made and goes away after it.
class BeatDetectorTest : public ::testing::Test {
protected:
    BeatDetectorTest() : folder(CodecFolder("pcm")), detector(new CVornBeatDetector()) {
        detector->AddRef();
        // The description keeps a pointer to the observations, so the two live side by side in the
        // fixture.
        description.observations = &observations;
    }
    // The body runs before the members are destroyed, so folder, description and observations
    // still exist while the detector is released.
    ~BeatDetectorTest() override { detector->Release(); }

    // Reads the segments through the public calls; each index below the reported count has to
    // succeed.
    std::vector<Segment> Segments() {
        std::vector<Segment> segments;
        for (int32_t i = 0; i < detector->GetTempoSegmentCount(); ++i) {
            Segment segment{};
            EXPECT_TRUE(detector->GetTempoSegment(i, &segment.start, &segment.end, &segment.tempo));
            segments.push_back(segment);
        }
        return segments;
    }

    RegistryFolder folder;
    Observations observations;
    SourceDescription description;
    CVornBeatDetector* detector;
};

// Used as the message of failing checks, with the times in seconds.
std::string Print(const std::vector<Segment>& segments) {
    std::string text;
    for (const Segment& s : segments) {
        text += std::to_string(s.start / 1e7) + "-" + std::to_string(s.end / 1e7) + ": " + std::to_string(s.tempo) + "\n";
    }
    return text;
}

// The tolerance is relative to the target, which must be positive: 120 with 0.02 accepts 117.6 to
// 122.4.
bool Within(double value, double target, double fraction) { return std::fabs(value - target) <= target * fraction; }

TEST_F(BeatDetectorTest, QueryInterfaceGivesTheObjectForItsOwnIdentifiers) {
    // Starts as a recognisable address, so the check after the refused query can tell that out was
    // left untouched.
    void* out = &description;
    EXPECT_EQ(detector->QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kEInvalidArg);
    EXPECT_EQ(detector->QueryInterface(IID_IConvertManagerEx5, &out), VornCom::kENoInterface);
    EXPECT_EQ(out, &description);
    for (const VornCom::IID& iid : {VornCom::IID_IUnknown, CLSID_VornBeatDetector}) {
        ASSERT_EQ(detector->QueryInterface(iid, &out), VornCom::kSOk);
        EXPECT_EQ(out, static_cast<IVornBeatDetector*>(detector));
        // The successful query added a reference; giving it back leaves the one of the fixture.
        EXPECT_EQ(detector->Release(), 1u);
    }
}

TEST_F(BeatDetectorTest, NewDetectorHasNothingToReport) {
    EXPECT_EQ(Describe(detector->DetectBeats(0.5)), "2 CVornBeatDetector::DetectBeats: no audio data available");
    EXPECT_EQ(detector->GetBeatCount(), 0);
    EXPECT_EQ(detector->GetTempoSegmentCount(), 0);
    // -1 means that there is no such beat, for times as well as strengths. Zero would not do, as
    // it can be the time of a record.
    EXPECT_EQ(detector->GetBeatTime(-1), -1);
    EXPECT_EQ(detector->GetBeatTime(0), -1);
    EXPECT_EQ(detector->GetBeatStrength(0), -1.0f);
    // Three different values that no segment wrote: finding them unchanged shows that a refused
    // index writes to none of the outputs.
    int64_t start = 7;
    int64_t end = 8;
    float tempo = 9.0f;
    EXPECT_FALSE(detector->GetTempoSegment(0, &start, &end, &tempo));
    EXPECT_FALSE(detector->GetTempoSegment(-1, &start, &end, &tempo));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(tempo, 9.0f);
}

TEST_F(BeatDetectorTest, NullSourceFailsBeforeTheLibraryIsLoaded) {
    EXPECT_EQ(Describe(detector->AnalyzeSource(nullptr, 0, 0, 0, nullptr)),
              "1 CVornBeatDetector::AnalyzeSource: no source set");
    EXPECT_EQ(detector->AudioData().Tool().Module(), nullptr);
}

TEST_F(BeatDetectorTest, ClickTrackAt120BpmGivesOneSegmentOf120Bpm) {
    description.seconds = 60.0;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "ok");
    const std::vector<Segment> segments = Segments();
    ASSERT_EQ(segments.size(), 1u) << Print(segments);
    EXPECT_TRUE(Within(segments[0].tempo, 120.0, 0.02)) << Print(segments);
    // With a steady tempo there is no cut, so the segment must reach from the first record to the
    // last.
    EXPECT_EQ(segments[0].start, detector->AudioData().Records().front().time);
    EXPECT_EQ(segments[0].end, detector->AudioData().Records().back().time);
}

TEST_F(BeatDetectorTest, At44100HzA120BpmTrackIsReportedAtItsHarmonicNear240) {
    // 120 beats per minute fall between bins 47 and 48 there, 240 almost on bin 95.
    description.seconds = 60.0;
    // A record lasts 1024 / 44100 s and 1024 records about 23.8 s, so a bin is about 2.52 beats
    // per minute wide. 120 / 2.52 is about 47.6, halfway between bins, while 240 gives about 95.1.
    description.sampleRate = 44100;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "ok");
    const std::vector<Segment> segments = Segments();
    ASSERT_EQ(segments.size(), 1u) << Print(segments);
    EXPECT_TRUE(Within(segments[0].tempo, 240.0, 0.02)) << Print(segments);
}

TEST_F(BeatDetectorTest, TempoChangeFrom100To140GivesSegmentsOfBothTempos) {
    description.seconds = 75.0;
    description.tempoBpm = 100.0;
    description.changeSeconds = 30.0;
    description.tempoAfterBpm = 140.0;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "ok");
    const std::vector<Segment> segments = Segments();
    ASSERT_GE(segments.size(), 2u) << Print(segments);
    // The first part may be reported at twice its tempo, as in the harmonic test above; the last
    // part has to come out at 140 itself.
    EXPECT_TRUE(Within(segments.front().tempo, 100.0, 0.02) || Within(segments.front().tempo, 200.0, 0.02))
        << Print(segments);
    EXPECT_TRUE(Within(segments.back().tempo, 140.0, 0.02)) << Print(segments);

    // The first cut lies at the quietest record of the 1536 records from the
    // start of a window (every 512 records) that reaches the change.
    const std::vector<EnergyRecord>& records = detector->AudioData().Records();
    const int64_t changeTime = 30 * kSecond;
    bool ruleHolds = false;
    // The bound keeps u + 1023 a valid index. The search goes on past a window that does not fit,
    // so the cut may come from any window that reaches the change.
    for (size_t u = 0; u + 1024 < records.size() && !ruleHolds; u += 512) {
        // A window whose last record lies before the change has seen the old tempo alone and is
        // passed over.
        if (records[u + 1023].time < changeTime) continue;
        const size_t end = std::min(u + 1536, records.size() - 1);
        size_t quietest = u;
        // The strict comparison keeps the earliest of equally quiet records. For u = 512 in a long
        // recording the range is 512 to 2047.
        for (size_t i = u + 1; i < end; ++i) {
            if (records[i].energy < records[quietest].energy) quietest = i;
        }
        ruleHolds = records[quietest].time == segments.front().end;
    }
    EXPECT_TRUE(ruleHolds) << Print(segments);
}

TEST_F(BeatDetectorTest, BeatsLieOnTheClicks) {
    description.seconds = 40.0;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "ok");
    ASSERT_EQ(Describe(detector->DetectBeats(0.5)), "ok");
    const std::vector<double> clicks = VornTestCodec::ClickTimes(description);
    std::vector<double> beats;
    for (int32_t i = 0; i < detector->GetBeatCount(); ++i) {
        beats.push_back(detector->GetBeatTime(i) / 1e7);
        EXPECT_GT(detector->GetBeatStrength(i), 0.0f);
    }
    // In seconds, like the clicks and the converted beat times.
    const double tolerance = 0.070;
    size_t matched = 0;
    for (double click : clicks) {
        const bool hit = std::any_of(beats.begin(), beats.end(), [&](double b) { return std::fabs(b - click) <= tolerance; });
        matched += hit ? 1 : 0;
    }
    // Checks one direction, that few clicks are missed: the integer division asks for 76 hits out
    // of 80 clicks. The loop below checks the other, that no beat lies away from a click.
    EXPECT_GE(matched, clicks.size() * 95 / 100) << matched << " of " << clicks.size();
    for (double beat : beats) {
        EXPECT_TRUE(std::any_of(clicks.begin(), clicks.end(), [&](double c) { return std::fabs(beat - c) <= tolerance; }))
            << "beat at " << beat;
    }
    // The count itself is the first index out of range.
    EXPECT_EQ(detector->GetBeatTime(detector->GetBeatCount()), -1);
    EXPECT_EQ(detector->GetBeatStrength(detector->GetBeatCount()), -1.0f);
}

TEST_F(BeatDetectorTest, DetectBeatsReplacesTheBeats) {
    // Noise has peaks of many heights, so the number of beats depends on the sensitivity; evenly
    // strong clicks might give the same count for both values.
    description.signal = Signal::Noise;
    description.seconds = 20.0;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "ok");
    ASSERT_EQ(Describe(detector->DetectBeats(1.0)), "ok");
    const int32_t strict = detector->GetBeatCount();
    ASSERT_EQ(Describe(detector->DetectBeats(0.0)), "ok");
    const int32_t loose = detector->GetBeatCount();
    EXPECT_GT(loose, strict);
    // Back to the first sensitivity on the same records: beats that piled up over the calls would
    // give more than the first count.
    ASSERT_EQ(Describe(detector->DetectBeats(1.0)), "ok");
    EXPECT_EQ(detector->GetBeatCount(), strict);
}

TEST_F(BeatDetectorTest, FailedAnalysisKeepsTheTempoSegmentsAndTellsTheDebugger) {
    description.seconds = 40.0;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "ok");
    const std::vector<Segment> before = Segments();
    ASSERT_EQ(before.size(), 1u);

    RecordingProgress progress(200);
    DebugCapture debug;
    EXPECT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, &progress)),
              "15 CMediaInfoExtractor::ParseSource: user break");
    EXPECT_EQ(debug.Messages(),
              (std::vector<std::string>{"Error..", "CMediaInfoExtractor::ParseSource", "user break"}));
    // Samples of 4096 frames: the 200th starts at 16.98 s of 40 s.
    ASSERT_EQ(progress.reports.size(), 43u);
    // One report for each percent, in order and without repeats, although 200 samples were read.
    for (size_t i = 0; i < progress.reports.size(); ++i) {
        EXPECT_EQ(progress.reports[i].position, static_cast<int32_t>(i));
        EXPECT_EQ(progress.reports[i].range, 100);
        EXPECT_DOUBLE_EQ(progress.reports[i].fraction, i / 100.0);
    }
    // The segments of the earlier success survive, while the records have already been replaced by
    // those of the broken read.
    EXPECT_EQ(Segments().size(), before.size());
    EXPECT_EQ(Segments()[0].tempo, before[0].tempo);
    EXPECT_EQ(Segments()[0].end, before[0].end);
    // Partial records of the cancelled read remain for beat picking.
    EXPECT_FALSE(detector->AudioData().Records().empty());
    EXPECT_EQ(Describe(detector->DetectBeats(0.5)), "ok");

    // The second failure comes from the codec instead of the user, and must spare the segments in
    // the same way.
    description.faults = VornTestCodec::kFailSeek;
    EXPECT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, nullptr)), "14 TestCodec::Seek: test codec failure");
    EXPECT_EQ(Segments().size(), before.size());
}

// Each non-throwing allocation of an analysis and beat detection fails in
// turn: every run ends with the detector released; leaks show under the sanitizers.
TEST_F(BeatDetectorTest, EveryAllocationOfAnAnalysisMayFail) {
    description.seconds = 30.0;
    DebugCapture quiet;
    int complete = 0;
    const long count = FailEachAllocation([&] {
        // The block is run many times, so each run makes its own detector and takes nothing over
        // from the one before.
        auto* beats = new CVornBeatDetector();
        beats->AddRef();
        // A returned error belongs to the caller, which has to release it; null means success.
        // Beats are looked for only after a successful analysis.
        IZulError* error = beats->AnalyzeSource(&description, 0, 0, 0, nullptr);
        if (!error) error = beats->DetectBeats(0.5);
        if (error) {
            // A run without an error may still lack results, so it counts as complete only if it
            // has both segments and beats.
            error->Release();
        } else if (beats->GetTempoSegmentCount() > 0 && beats->GetBeatCount() > 0) {
            ++complete;
        }
        // Zero shows that no failure path left a reference to the detector behind.
        EXPECT_EQ(beats->Release(), 0u);
    });
    EXPECT_GT(count, 3);
    EXPECT_GE(complete, 1);
    EXPECT_LE(complete, count);
}

}  // namespace
}  // namespace VornTest
