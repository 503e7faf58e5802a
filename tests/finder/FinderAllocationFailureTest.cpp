// The content finder's whole analysis (scan, content in every mode, state
// file round trip) with each non-throwing allocation failing in turn, per
// framework: no crash, every sample and error released, the finder released
// to zero. Leaks show under the sanitizers.
#include <gtest/gtest.h>

#include "finder/ContentFinder.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Capture.h"
#include "tests/support/FakeSource.h"
#include "tests/support/PictureBuilder.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

// Times are in 100-ns units, so this is one second.
constexpr int64_t kSecond = 10000000;

// Tells how far a run got: whether the analysis succeeded, and whether at least one mode returned
// a non-empty content list.
struct Outcome {
    bool analysed = false;
    bool content = false;
};

// Runs the whole sequence once and carries on after each error, so a failure early on also
// exercises the later calls on a finder without a framework or records. Each error is released
// where it is received, and the reference and sample counts are checked on every run.
Outcome RunFinder(int32_t framework, const TempDir& dir) {
    FakeSource audio;
    FakeSource video;
    audio.SetAudioFormat(1, 8000);
    // Half a second of silence between two noisy stretches, and twelve darker pictures between two
    // brighter ones, give both kinds of scan something to find.
    PcmBuilder(1, 8000).Noise(2.0, 3000.0, 1).Silence(0.5).Noise(2.5, 3000.0, 2).AddTo(audio, 800);
    VideoBuilder(32, 24)
        .Steady(YV12Picture(32, 24, 60), 50)
        .Steady(YV12Picture(32, 24, 16), 12)
        .Steady(YV12Picture(32, 24, 180), 63)
        .AddTo(video);

    Outcome outcome;
    auto* finder = new CVornContentFinder();
    finder->AddRef();
    if (IZulError* error = finder->SetFramework(framework)) error->Release();
    IZulError* error = finder->AnalyzeContent(&video, &audio, 0, 5 * kSecond, framework == FrameworkAudioVideo, nullptr);
    outcome.analysed = !error;
    if (error) error->Release();
    for (int32_t mode = 0; mode <= 2; ++mode) {
        IVornContentList* list = nullptr;
        if (IZulError* failed = finder->GetContent(finder->GetDefaultParameter(), mode, &list)) {
            failed->Release();
        } else {
            // A list exists to be released only on this path; one non-empty mode is enough to
            // count as content.
            outcome.content = outcome.content || list->GetCount() > 0;
            list->Release();
        }
    }
    if (IZulError* failed = finder->SaveState(dir.Wide("finder.state").c_str())) {
        failed->Release();
    } else {
        // A second finder loads the file just saved. Its framework must be set first, because
        // LoadState refuses to work without one.
        auto* loaded = new CVornContentFinder();
        loaded->AddRef();
        if (IZulError* e = loaded->SetFramework(framework)) e->Release();
        if (IZulError* e = loaded->LoadState(dir.Wide("finder.state").c_str())) e->Release();
        IVornContentList* list = nullptr;
        if (IZulError* e = loaded->GetContent(0.5, 2, &list)) e->Release();
        // The pointer is still null when GetContent failed.
        if (list) list->Release();
        EXPECT_EQ(loaded->Release(), 0u);
    }
    EXPECT_EQ(finder->Release(), 0u);
    EXPECT_EQ(audio.samplesReleased, audio.samplesHandedOut);
    EXPECT_EQ(video.samplesReleased, video.samplesHandedOut);
    return outcome;
}

TEST(FinderAllocationFailure, EveryAllocationOfAnAnalysisMayFail) {
    TempDir dir;
    TraceCapture quiet;
    DebugCapture silent;
    for (int32_t framework : {FrameworkAudio, FrameworkVideo, FrameworkAudioVideo}) {
        SCOPED_TRACE(framework);
        // A run without injected failures comes first, to prove that this recording yields content
        // under the framework; otherwise the sweep could pass without reaching much code.
        ASSERT_TRUE(RunFinder(framework, dir).content);
        int complete = 0;
        const long count = FailEachAllocation([&] {
            const Outcome outcome = RunFinder(framework, dir);
            if (outcome.analysed && outcome.content) ++complete;
        });
        // Guards against a sweep that found hardly anything to fail.
        EXPECT_GT(count, 3);
        EXPECT_GE(complete, 1);
        EXPECT_LE(complete, count);
    }
}

}  // namespace
}  // namespace VornTest
