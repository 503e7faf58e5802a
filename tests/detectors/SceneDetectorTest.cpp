// The scene detector: cuts, identifiers of returning scenes, the history
// length and combined segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/AnalyzerBag.h"
#include "tests/support/SegmentReader.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Capture.h"
#include "detectors/SceneDetector.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

// AddPictures writes both numbers of a picture at the same index. The continuity is held against
// the sensitivity to find cuts, while the luma tells one scene from another.
struct Picture {
    float continuity;
    float luma;
};

// A test fills the bag first and calls Detect afterwards. The segment list stays in the detector
// between calls, so a second Detect in the same test shows what a new run replaces and what a
// refused run keeps.
class SceneDetection : public ::testing::Test {
protected:
    void SetUp() override {
        detector = new CSceneDetector(&bag);
        // TearDown gives this reference back. GoogleTest runs TearDown before it destroys the
        // fixture's members, so the bag outlives the detector that was given its address.
        detector->AddRef();
    }
    void TearDown() override { detector->Release(); }

    // Picture i runs from 1000 + 10 i to 1000 + 10 i + 10.
    void AddPictures(const std::vector<Picture>& pictures) {
        for (size_t i = 0; i < pictures.size(); ++i) {
            const int64_t start = 1000 + static_cast<int64_t>(i) * 10;
            // The three records of a picture must stay in step, because Detect refuses picture
            // times whose count differs from the rest. The last two colour numbers are constant,
            // so scenes differ by luma alone.
            bag.Add(VideoSampleTime{start, start + 10});
            bag.Add(FrameColor{pictures[i].luma, 100.0f, 100.0f});
            bag.Add(FrameContinuity{pictures[i].continuity});
        }
        bag.Finish<VideoSampleTime>();
        bag.Finish<FrameColor>();
        bag.Finish<FrameContinuity>();
    }

    // Scenes of three pictures each, a continuity spike on each first picture.
    void AddScenes(const std::vector<float>& lumas) {
        std::vector<Picture> pictures;
        for (size_t s = 0; s < lumas.size(); ++s) {
            // Scene s opens at 1000 + 30 s, so scene 2 opens at 1060. The very first picture gets
            // no spike, since there is no earlier scene to cut it from.
            for (int k = 0; k < 3; ++k) pictures.push_back({s > 0 && k == 0 ? 5.0f : 0.0f, lumas[s]});
        }
        AddPictures(pictures);
    }

    std::vector<double> Values() {
        std::vector<double> values;
        for (const DetectedSegment& segment : ReadSegments(detector)) values.push_back(segment.value);
        return values;
    }

    DetectedSegment Segment(int32_t i) {
        DetectedSegment segment{};
        // EXPECT is used because ASSERT cannot return from a function that has a result. After a
        // failed read the zeroed segment is returned and the test goes on.
        EXPECT_EQ(detector->GetSegment(i, &segment), VornCom::kSOk);
        return segment;
    }

    AnalyzerBag bag;
    CSceneDetector* detector = nullptr;
};

TEST_F(SceneDetection, ARisingEdgeCutsAndAShortChangeDoesNotCutAgain) {
    // Continuity passes 2.0 at picture 2, which puts the cut at 1000 + 2 x 10 = 1020. It is back
    // at 1 on picture 3, and a fall after a single high picture makes no second cut.
    AddPictures({{0, 10}, {0, 10}, {5, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}});
    TraceCapture trace;
    ASSERT_EQ(detector->Detect(2.0, 0), VornCom::kSOk);
    EXPECT_EQ(trace.Text(), "use color : 0 \ncombine segments : 0 \nsensitivity : 2.0 \n");
    ASSERT_EQ(detector->GetSegmentCount(), 2);
    // The first segment starts at 0, not at the first picture.
    EXPECT_EQ(Segment(0).start, 0);
    EXPECT_EQ(Segment(0).stop, 1020);
    EXPECT_EQ(Segment(0).value, 0.0);
    EXPECT_EQ(Segment(1).start, 1020);
    EXPECT_EQ(Segment(1).stop, 1070);
    EXPECT_EQ(Segment(1).value, 1.0);
}

TEST_F(SceneDetection, TheEndOfALongChangeCutsAgain) {
    // Pictures 2 to 6 stay above 2.0, which is the 5 in the traced counter. The fall at picture 7
    // then cuts too, at 1000 + 7 x 10 = 1070, and luma 200 gets an identifier of its own.
    AddPictures({{0, 10}, {0, 10}, {5, 100}, {5, 100}, {5, 100}, {5, 100}, {5, 100}, {1, 200}, {1, 200}});
    TraceCapture trace;
    ASSERT_EQ(detector->Detect(2.0, kSceneUseColor), VornCom::kSOk);
    EXPECT_EQ(trace.Text(), "use color : 1 \ncombine segments : 0 \nsensitivity : 2.0 \ncounter : 5 \n");
    ASSERT_EQ(detector->GetSegmentCount(), 3);
    EXPECT_EQ(Segment(1).start, 1020);
    EXPECT_EQ(Segment(1).stop, 1070);
    EXPECT_EQ(Segment(2).start, 1070);
    EXPECT_EQ(Segment(2).stop, 1090);
    EXPECT_EQ(Values(), (std::vector<double>{0, 1, 2}));
}

TEST_F(SceneDetection, ReturningScenesCombineIntoGroups) {
    AddScenes({10, 60, 10, 120, 60, 180});
    ASSERT_EQ(detector->Detect(2.0, 0), VornCom::kSOk);
    // The second 10 and the second 60 get back the identifiers 0 and 1 of their first showing; 120
    // and 180 are new and take the next free numbers.
    EXPECT_EQ(Values(), (std::vector<double>{0, 1, 0, 2, 1, 3}));

    TraceCapture trace;
    ASSERT_EQ(detector->Detect(2.0, kSceneCombineSegments), VornCom::kSOk);
    EXPECT_EQ(trace.Text(), "use color : 0 \ncombine segments : 1 \nsensitivity : 2.0 \nCombine segments **** \n");
    EXPECT_EQ(Values(), (std::vector<double>{0, 1, 2, 3}));
    // A group opens at each scene shown for the first time, and a returning scene lengthens the
    // group before it. Scenes 1 and 2 (identifiers 1, 0) thus become 1030 to 1090, and scenes 3
    // and 4 (2, 1) become 1090 to 1150.
    const int64_t expected[][2] = {{0, 1030}, {1030, 1090}, {1090, 1150}, {1150, 1180}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Segment(i).start, expected[i][0]);
        EXPECT_EQ(Segment(i).stop, expected[i][1]);
    }
}

struct HistoryCase {
    const char* name;
    int32_t length;  // 0: the computed default (4)
    std::vector<double> identifiers;
};

// Scenes A, B, A, A' (A' within the sensitivity of A).
TEST(SceneHistory, OnlyTheRememberedScenesReturn) {
    // With one remembered scene the third scene, 10, meets only 60 and is numbered 2. The fourth,
    // 11, lies within 2.0 of that 10 and shares the number.
    const HistoryCase cases[] = {
        {"default", 0, {0, 1, 0, 0}},
        {"one", 1, {0, 1, 2, 2}},
        {"zero behaves as one", -1, {0, 1, 2, 2}},
        {"absurd length is bounded by the pictures", INT32_MAX, {0, 1, 0, 0}},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyzerBag bag;
        // Zero in the table already means that no length is set, so -1 stands for an explicit
        // length of zero. The bag is new for each case, so no length carries over.
        if (c.length != 0) bag.Set(SceneHistoryLength{c.length < 0 ? 0 : c.length});
        std::vector<Picture> pictures;
        const float lumas[] = {10, 60, 10, 11};
        for (int s = 0; s < 4; ++s) {
            for (int k = 0; k < 3; ++k) pictures.push_back({s > 0 && k == 0 ? 5.0f : 0.0f, lumas[s]});
        }
        for (size_t i = 0; i < pictures.size(); ++i) {
            bag.Add(VideoSampleTime{static_cast<int64_t>(i), static_cast<int64_t>(i) + 1});
            bag.Add(FrameColor{pictures[i].luma, 0.0f, 0.0f});
            bag.Add(FrameContinuity{pictures[i].continuity});
        }
        CSceneDetector* detector = new CSceneDetector(&bag);
        detector->AddRef();
        ASSERT_EQ(detector->Detect(2.0, 0), VornCom::kSOk);
        std::vector<double> identifiers;
        for (const DetectedSegment& segment : ReadSegments(detector)) identifiers.push_back(segment.value);
        EXPECT_EQ(identifiers, c.identifiers);
        detector->Release();
    }
    // The picture count caps a given length, yet the result does not drop below one, even with no
    // pictures. With false as first argument the given 9 has no effect.
    EXPECT_EQ(CSceneDetector::HistoryLength(true, INT32_MAX, 12), 12);
    EXPECT_EQ(CSceneDetector::HistoryLength(true, 4, 0), 1);
    EXPECT_EQ(CSceneDetector::HistoryLength(false, 9, 100), 1);
}

TEST_F(SceneDetection, HistoryAllocationFailureKeepsTheList) {
    AddScenes({10, 60});
    ASSERT_EQ(detector->Detect(2.0, 0), VornCom::kSOk);
    TraceCapture quiet;
    // The failure is armed after the first Detect, so that run can build the list checked below.
    // The size must follow the history's default length and entry layout, or the intended
    // allocation is not the one refused.
    ScopedNothrowFailure failure(4 * 2 * sizeof(int32_t));  // four entries of two 32-bit numbers
    EXPECT_EQ(detector->Detect(2.0, kSceneCombineSegments), VornCom::kEOutOfMemory);
    EXPECT_EQ(failure.Refused(), 1);
    EXPECT_EQ(Values(), (std::vector<double>{0, 1}));
}

TEST_F(SceneDetection, NoPicturesGiveOneEmptySegment) {
    ASSERT_EQ(detector->Detect(2.0, 0), VornCom::kSOk);
    // Even an empty bag succeeds with one segment from 0 to 0, so callers cannot take a count of
    // one as proof of pictures.
    ASSERT_EQ(detector->GetSegmentCount(), 1);
    EXPECT_EQ(Segment(0).start, 0);
    EXPECT_EQ(Segment(0).stop, 0);
    EXPECT_EQ(Segment(0).value, 0.0);
}

TEST_F(SceneDetection, CountsThatDifferAreRefusedAndTheListKept) {
    AddScenes({10, 60});
    ASSERT_EQ(detector->Detect(2.0, 0), VornCom::kSOk);
    // This leaves no picture times against the six other records, the 0 / 6 of the trace. The two
    // segments of the earlier run must survive the refusal.
    bag.Recompute(VideoSampleTime::kTypeId);
    TraceCapture trace;
    EXPECT_EQ(detector->Detect(2.0, 0), VornCom::kEUnexpected);
    EXPECT_EQ(trace.Text(), "use color : 0 \ncombine segments : 0 \nsensitivity : 2.0 \n*** unexpected 0 / 6 \n");
    EXPECT_EQ(detector->GetSegmentCount(), 2);
}

}  // namespace
}  // namespace VornTest
