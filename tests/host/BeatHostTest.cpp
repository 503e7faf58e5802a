// The beat detector driven as a host drives it. The component finds the test
// media conversion library by its file name on the library search path that
// the test run sets. Both libraries export a function named CreateObject;
// each keeps to its own.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/ComponentLibrary.h"
#include "tests/support/FakeSource.h"
#include "tests/support/TestCodec.h"
#include "VornComponent.h"

namespace VornTest {
namespace {

TEST(BeatHost, DetectsTheTempoAndBeatsOfAClickTrack) {
    ComponentLibrary library;
    ASSERT_NE(library.Factory(), nullptr) << "component library not loadable";
    IVornBeatDetector* detector = library.Create<IVornBeatDetector>(CLSID_VornBeatDetector);
    ASSERT_NE(detector, nullptr);

    VornTestCodec::Observations observations;
    VornTestCodec::SourceDescription description;
    description.seconds = 30.0;
    description.observations = &observations;
    RecordingProgress progress;
    ASSERT_EQ(Describe(detector->AnalyzeSource(&description, 0, 0, 0, &progress)), "ok");
    EXPECT_EQ(observations.sourcesOpened, 1);
    EXPECT_EQ(observations.liveObjects, 0);
    EXPECT_EQ(progress.reports.back().position, 99);

    ASSERT_EQ(detector->GetTempoSegmentCount(), 1);
    int64_t start = 0;
    int64_t end = 0;
    float tempo = 0.0f;
    ASSERT_TRUE(detector->GetTempoSegment(0, &start, &end, &tempo));
    EXPECT_NEAR(tempo, 120.0, 2.4);
    EXPECT_LT(start, 1000000);
    EXPECT_GT(end, 29 * 10000000LL);

    ASSERT_EQ(Describe(detector->DetectBeats(0.5)), "ok");
    EXPECT_NEAR(detector->GetBeatCount(), 60, 3);

    // With the conversion library loaded, the factory still makes our objects.
    void* other = nullptr;
    ASSERT_EQ(library.Factory()(&CLSID_VornBeatDetector, &other), VornCom::kSOk);
    void* same = nullptr;
    ASSERT_EQ(static_cast<IVornBeatDetector*>(other)->QueryInterface(CLSID_VornBeatDetector, &same), VornCom::kSOk);
    EXPECT_EQ(same, other);
    EXPECT_EQ(static_cast<IVornBeatDetector*>(other)->Release(), 1u);
    EXPECT_EQ(static_cast<IVornBeatDetector*>(other)->Release(), 0u);
    EXPECT_EQ(detector->Release(), 0u);
}

}  // namespace
}  // namespace VornTest
