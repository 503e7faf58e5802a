// A whole analysis with each of its non-throwing allocations failing in turn:
// every run ends, releases what it made, and a detector or state call after a
// failed stage reports instead of crashing. Leaks show under the sanitizers.
#include <gtest/gtest.h>

#include "tests/support/Analyzer.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Capture.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

TEST(AnalyzerAllocationFailure, EveryAllocationOfAnAnalysisMayFail) {
    TempDir dir;
    const AnalyzerFeed feed = SmallRecording(6, 60, 180);
    TraceCapture quiet;
    int completed = 0;
    const long count = FailEachAllocation([&] {
        Analyzer analyzer;
        const HResult run = feed.Run(analyzer.Get());
        const uint32_t flags = kContentCheckLogo | kContentCheckBoundingBox | kContentAddCommercialRating;
        const size_t content = analyzer.Detect(IID_IContentDetector, flags).size();
        analyzer.Detect(IID_IBlackSceneDetector, 0);
        analyzer.Detect(IID_ISceneDetector, kSceneCombineSegments);
        if (analyzer->SaveState(dir.Wide("run.state").c_str()) == VornCom::kSOk) {
            Analyzer loaded;
            if (loaded->LoadState(dir.Wide("run.state").c_str()) == VornCom::kSOk) {
                loaded.Detect(IID_IContentDetector, flags);
            }
        }
        if (run == VornCom::kSOk && content > 0) ++completed;
    });
    EXPECT_GT(count, 10);
    // The run without a failure completes; at least one failure is reported.
    EXPECT_GE(completed, 1);
    EXPECT_LE(completed, count);
}

}  // namespace
}  // namespace VornTest
