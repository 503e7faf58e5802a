// The content detector: pause segmentation, short pieces, continuity joins
// with their trace, and ratings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/AnalyzerBag.h"
#include "tests/support/SegmentReader.h"
#include "tests/support/Capture.h"
#include "detectors/ContentDetector.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

constexpr int64_t kSecond = 10000000;

int64_t Hns(double seconds) { return static_cast<int64_t>(seconds * kSecond + (seconds >= 0 ? 0.5 : -0.5)); }

struct Piece {
    double until;  // seconds
    float level;
};

const char* const kFlagsOff =
    "check logo       : 0 \n"
    "check bounding box : 0 \n"
    "use beat         : 0 \n"
    "use density separator : 0 \n"
    "add commercial rating : 0 \n"
    "add clip rating       : 0 \n";

class ContentDetection : public ::testing::Test {
protected:
    void SetUp() override {
        detector = new CContentDetector(&bag);
        detector->AddRef();
    }
    void TearDown() override { detector->Release(); }

    // MinAudioLevel records every `step` seconds from 0 up to the last piece's end.
    void AddLevels(const std::vector<Piece>& pieces, double step) {
        size_t piece = 0;
        for (int64_t i = 0;; ++i) {
            const double t = static_cast<double>(i) * step;
            while (piece < pieces.size() && t >= pieces[piece].until - 1e-9) ++piece;
            if (piece == pieces.size()) {
                // The last record lies at the end of the last piece.
                MinAudioLevel last{};
                last.time = Hns(pieces.back().until);
                last.level = pieces.back().level;
                bag.Add(last);
                break;
            }
            MinAudioLevel record{};
            record.time = Hns(t);
            record.level = pieces[piece].level;
            bag.Add(record);
        }
        bag.Finish<MinAudioLevel>();
    }
    void SetSeparator(float mean, float separator) { bag.Set(AudioSeparator{mean, separator}); }

    std::vector<DetectedSegment> Segments() { return ReadSegments(detector); }

    AnalyzerBag bag;
    CContentDetector* detector = nullptr;
};

struct Expected {
    double start;
    double stop;
    double value;
};

void ExpectSegments(const std::vector<DetectedSegment>& actual, const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].start, Hns(expected[i].start));
        EXPECT_EQ(actual[i].stop, Hns(expected[i].stop));
        EXPECT_FLOAT_EQ(static_cast<float>(actual[i].value), static_cast<float>(expected[i].value));
    }
}

TEST_F(ContentDetection, PausesCutShortPiecesDissolve) {
    // Loud programme, a pause of 0.75 s whose quietest record is in its
    // middle, a pause of 3 s, and programme again. The first record is
    // quiet but counts as loud.
    AddLevels({{0.25, 0.1f}, {100.0, 5.0f}, {100.25, 0.5f}, {100.5, 0.2f}, {100.75, 0.4f}, {200.0, 6.0f},
               {200.25, 0.4f}, {203.0, 0.3f}, {300.0, 7.0f}},
              0.25);
    SetSeparator(1.0f, 5.5f);
    TraceCapture trace;
    ASSERT_EQ(detector->Detect(0.5, 0), VornCom::kSOk);
    EXPECT_EQ(trace.Text(), std::string("flags : 0 \n") + kFlagsOff +
                                "separator : 1.000, 5.500, sensitivity: 0.500 \n");
    // The short pause splits at its quietest record (100.25 s), whose level
    // opens the second piece; the long pause keeps its first record's level.
    ExpectSegments(Segments(), {{0, 100.25, 0.0}, {100.25, 200, 0.2}, {200, 203, 0.4}, {203, 300, 7.0}});

    // With the density separator the threshold is 2 x 0.5 x 5.5: the first
    // programme (5.0) is quiet too, and the forced loud first record stays a
    // piece of its own, never dissolved.
    ASSERT_EQ(detector->Detect(0.5, kContentUseDensitySeparator), VornCom::kSOk);
    ExpectSegments(Segments(),
                   {{0, 0.25, 0.0}, {0.25, 100.75, 5.0}, {100.75, 200, 6.0}, {200, 203, 0.4}, {203, 300, 7.0}});
}

TEST_F(ContentDetection, TwoRecordsGiveAtMostTwoPieces) {
    AddLevels({{1.0, 5.0f}, {2.0, 0.2f}}, 1.0);
    SetSeparator(1.0f, 1.0f);
    ASSERT_EQ(detector->Detect(0.5, 0), VornCom::kSOk);
    ExpectSegments(Segments(), {{0, 2, 0.0}});
}

TEST_F(ContentDetection, MissingInputsLeaveTheListEmpty) {
    AddLevels({{100.0, 5.0f}, {102.0, 0.2f}, {200.0, 5.0f}}, 1.0);
    EXPECT_EQ(detector->Detect(0.5, 0), VornCom::kEUnexpected);  // no separator
    SetSeparator(1.0f, 1.0f);
    ASSERT_EQ(detector->Detect(0.5, 0), VornCom::kSOk);
    EXPECT_EQ(detector->GetSegmentCount(), 3);
    bag.Recompute(MinAudioLevel::kTypeId);
    EXPECT_EQ(detector->Detect(0.5, 0), VornCom::kEUnexpected);
    EXPECT_EQ(detector->GetSegmentCount(), 0);
}

// Programme A (0..100 s), a 2-s pause, programme B (102..200 s). Ten smoothed
// backward records from 94 s every 1.5 s with one logo presence; no forward
// records, so every check at a segment's start counts as continuous.
class ContinuityJoin : public ContentDetection {
protected:
    void Build(double logo) {
        AddLevels({{100.0, 5.0f}, {102.0, 0.2f}, {200.0, 5.0f}}, 0.5);
        SetSeparator(1.0f, 1.0f);
        for (int j = 0; j < 10; ++j) {
            SmoothedBackwardVideoContinuity record{};
            record.time = Hns(94.0 + 1.5 * j);
            record.logoMatch = logo;
            record.boxSimilarity = 0.25;  // ignored without check bounding box
            bag.Add(record);
        }
        bag.Finish<SmoothedBackwardVideoContinuity>();
    }
};

TEST_F(ContinuityJoin, SevenRecordsOfPointNineAreNotContinuous) {
    Build(0.9);
    TraceCapture trace;
    ASSERT_EQ(detector->Detect(0.5, kContentCheckLogo), VornCom::kSOk);
    const std::string seek = "*** seek for unused segment with maximum duration **** \n";
    const std::string window = "97.000 : 0.900 0.250 \n98.500 : 0.900 0.250 \n100.000 : 0.900 0.250 \n"
                               "101.500 : 0.900 0.250 \n103.000 : 0.900 0.250 \n104.500 : 0.900 0.250 \n"
                               "106.000 : 0.900 0.250 \n";
    const std::string startCheck = "probability : 1.000 \nIs Continuous : 1 \n";
    EXPECT_EQ(trace.Text(),
              std::string("flags : 2 \n") +
                  "check logo       : 1 \n"
                  "check bounding box : 0 \n"
                  "use beat         : 0 \n"
                  "use density separator : 0 \n"
                  "add commercial rating : 0 \n"
                  "add clip rating       : 0 \n"
                  "separator : 1.000, 1.000, sensitivity: 0.500 \n" +
                  // A: p = 0.9^7 at its end, no segment before it at its start.
                  seek + "seek for 95.000 \nsegment : [0.000 100.000 ]\n" + window +
                  "probability : 0.478 \nIs Continuous : 0 \n" + "seek for -5.000 \n" + startCheck +
                  // B: the last record only at its end; at its start the pause joins it.
                  seek + "seek for 195.000 \nsegment : [102.000 200.000 ]\n107.500 : 0.900 0.250 \n" +
                  "probability : 0.900 \nIs Continuous : 1 \n" + "seek for 97.000 \n" + startCheck +
                  // B again, now from 100 s: nothing left to join, so it is done.
                  seek + "seek for 195.000 \nsegment : [100.000 200.000 ]\n107.500 : 0.900 0.250 \n" +
                  "probability : 0.900 \nIs Continuous : 1 \n" + "seek for 95.000 \n" + startCheck + seek);
    ExpectSegments(Segments(), {{0, 100, 0.0}, {100, 200, 5.0}});
}

TEST_F(ContinuityJoin, SevenRecordsOfPointNineFiveAreJoined) {
    Build(0.95);
    TraceCapture trace;
    ASSERT_EQ(detector->Detect(0.5, kContentCheckLogo), VornCom::kSOk);
    const std::string& text = trace.Text();
    EXPECT_NE(text.find("segment : [0.000 100.000 ]\n"), std::string::npos);
    EXPECT_NE(text.find("probability : 0.698 \nIs Continuous : 1 \n"), std::string::npos);
    // A absorbs the pause, then B (eight records around 102 s: 0.95^8).
    EXPECT_NE(text.find("segment : [0.000 102.000 ]\n"), std::string::npos);
    EXPECT_NE(text.find("probability : 0.663 \n"), std::string::npos);
    ExpectSegments(Segments(), {{0, 200, 0.0}});
}

TEST_F(ContinuityJoin, BoundingBoxFlagMultipliesTheSimilarity) {
    Build(1.0);
    ASSERT_EQ(detector->Detect(0.5, kContentCheckLogo | kContentCheckBoundingBox), VornCom::kSOk);
    ExpectSegments(Segments(), {{0, 100, 0.0}, {100, 200, 5.0}});
}

struct RatingCase {
    const char* name;
    uint32_t flags;
    std::vector<double> ratings;
};

// Pieces of 100 s, 7 min and 12 min between pauses of 2 s.
TEST_F(ContentDetection, RatingsByLength) {
    AddLevels({{100.0, 5.0f}, {102.0, 0.2f}, {522.0, 5.0f}, {524.0, 0.2f}, {1244.0, 5.0f}}, 0.5);
    SetSeparator(1.0f, 1.0f);
    const RatingCase cases[] = {
        {"commercial", kContentAddCommercialRating, {0.5, 0.25, 0.75, 0.25, 0.75}},
        {"clip", kContentAddClipRating, {0.5, 0.25, 0.5, 0.25, 0.25}},
        {"none: opening levels", 0, {0.0, 0.2, 5.0, 0.2, 5.0}},
    };
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(detector->Detect(0.5, c.flags), VornCom::kSOk);
        const std::vector<DetectedSegment> segments = Segments();
        ASSERT_EQ(segments.size(), c.ratings.size());
        for (size_t i = 0; i < segments.size(); ++i) EXPECT_FLOAT_EQ(segments[i].value, c.ratings[i]);
    }
}

}  // namespace
}  // namespace VornTest
