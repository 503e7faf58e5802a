// The detector frame shared by the three detectors, and the black scene detector.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/AnalyzerBag.h"
#include "tests/support/SegmentReader.h"
#include "detectors/BlackSceneDetector.h"
#include "detectors/ContentDetector.h"
#include "detectors/SceneDetector.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

// The returned detector carries one reference, which the caller must release. A null bag is
// accepted here; the refusal comes later, from Detect and GetSegment.
template <class Detector>
Detector* Make(IVornPropertyBag* bag) {
    Detector* detector = new Detector(bag);
    detector->AddRef();
    return detector;
}

std::vector<DetectedSegment> Segments(ISegmentDetector* detector) { return ReadSegments(detector); }

// One picture every 10 units with these Y means.
void AddPictures(AnalyzerBag& bag, const std::vector<float>& luma) {
    // Times start at 0, so picture i covers 10 i to 10 i + 10. The other two colour means are held
    // constant, leaving Y to decide what is black.
    for (size_t i = 0; i < luma.size(); ++i) {
        const int64_t start = static_cast<int64_t>(i) * 10;
        bag.Add(VideoSampleTime{start, start + 10});
        bag.Add(FrameColor{luma[i], 128.0f, 128.0f});
    }
    bag.Finish<VideoSampleTime>();
    bag.Finish<FrameColor>();
}

TEST(SegmentDetectors, FrameSlotsAndRefusals) {
    AnalyzerBag bag;
    // The three arrays run in parallel: index i picks a detector, its default parameter and its
    // own interface identifier, so a new detector needs an entry in each.
    ISegmentDetector* detectors[] = {Make<CBlackSceneDetector>(&bag), Make<CSceneDetector>(&bag),
                                     Make<CContentDetector>(&bag)};
    const double defaults[] = {20.0, 2.0, 0.5};
    const VornCom::IID* own[] = {&IID_IBlackSceneDetector, &IID_ISceneDetector, &IID_IContentDetector};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ISegmentDetector* detector = detectors[i];
        EXPECT_EQ(detector->GetDefaultParameter(), defaults[i]);
        void* out = nullptr;
        EXPECT_EQ(detector->QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kEInvalidArg);
        EXPECT_EQ(detector->QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kSOk);
        EXPECT_EQ(out, static_cast<VornCom::IUnknown*>(detector));
        // The successful query added a reference, so this release must leave exactly the one taken
        // in Make.
        EXPECT_EQ(detector->Release(), 1u);
        // Detectors answer to IUnknown but refuse both the shared detector interface and their
        // own, so callers have to keep the typed pointer.
        EXPECT_EQ(detector->QueryInterface(IID_ISegmentDetector, &out), VornCom::kENoInterface);
        EXPECT_EQ(detector->QueryInterface(*own[i], &out), VornCom::kENoInterface);
        DetectedSegment segment{};
        EXPECT_EQ(detector->GetSegmentCount(), 0);
        // Before the first Detect the list is empty, so index 0 is already out of range, just like
        // -1.
        EXPECT_EQ(detector->GetSegment(0, nullptr), VornCom::kEInvalidArg);
        EXPECT_EQ(detector->GetSegment(0, &segment), VornCom::kEInvalidArg);
        EXPECT_EQ(detector->GetSegment(-1, &segment), VornCom::kEInvalidArg);
        EXPECT_EQ(detector->Release(), 0u);
    }
    ISegmentDetector* unbound[] = {Make<CBlackSceneDetector>(nullptr), Make<CSceneDetector>(nullptr),
                                   Make<CContentDetector>(nullptr)};
    for (ISegmentDetector* detector : unbound) {
        DetectedSegment segment{};
        EXPECT_EQ(detector->Detect(detector->GetDefaultParameter(), 0), VornCom::kEUnexpected);
        // Without a bag the answer is kEUnexpected, although index 0 of an empty list gives
        // kEInvalidArg when a bag is present.
        EXPECT_EQ(detector->GetSegment(0, &segment), VornCom::kEUnexpected);
        EXPECT_EQ(detector->Release(), 0u);
    }
}

TEST(BlackSceneDetector, RunsBelowTheThreshold) {
    AnalyzerBag bag;
    // Against 20, pictures 1 and 2 form a run from 10 to 30 whose value is their mean, (10 + 12) /
    // 2 = 11. Picture 4 is still dark when the pictures end, so its run closes at its own stop,
    // 50.
    AddPictures(bag, {50, 10, 12, 60, 5});
    CBlackSceneDetector* detector = Make<CBlackSceneDetector>(&bag);
    ASSERT_EQ(detector->Detect(20.0, 0), VornCom::kSOk);
    const std::vector<DetectedSegment> segments = Segments(detector);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].start, 10);
    EXPECT_EQ(segments[0].stop, 30);
    EXPECT_EQ(segments[0].value, 11.0);
    EXPECT_EQ(segments[1].start, 40);
    EXPECT_EQ(segments[1].stop, 50);
    EXPECT_EQ(segments[1].value, 5.0);
    DetectedSegment segment{};
    EXPECT_EQ(detector->GetSegment(2, &segment), VornCom::kEInvalidArg);

    // A mean equal to the threshold is not black.
    ASSERT_EQ(detector->Detect(10.0, 0), VornCom::kSOk);
    // At threshold 10 the picture of mean 10 no longer counts and 12 lies above, so just the last
    // picture, with mean 5, remains.
    ASSERT_EQ(detector->GetSegmentCount(), 1);
    EXPECT_EQ(Segments(detector)[0].start, 40);

    // Counts that differ: refused, the list kept.
    bag.Recompute(VideoSampleTime::kTypeId);
    // No picture times now stand against five colours. The one segment found at threshold 10 must
    // still be there afterwards.
    EXPECT_EQ(detector->Detect(20.0, 0), VornCom::kEUnexpected);
    EXPECT_EQ(detector->GetSegmentCount(), 1);
    detector->Release();

    AnalyzerBag empty;
    detector = Make<CBlackSceneDetector>(&empty);
    // Two counts of zero agree, so this is a success with an empty list, whereas the scene
    // detector reports one empty segment for the same input.
    EXPECT_EQ(detector->Detect(20.0, 0), VornCom::kSOk);
    EXPECT_EQ(detector->GetSegmentCount(), 0);
    detector->Release();
}

}  // namespace
}  // namespace VornTest
