// The derived properties of three hours of analysis: 270,000 SD pictures
// (25 per second) with their block continuity records, and 360,000 minimum
// audio levels (one per 30 ms), every level quiet so that each enters the
// density at all 200 points. Reports the time of the bag's update that
// computes them all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>

#include "features/AudioData.h"
#include "features/AudioLevelDensity.h"
#include "features/AudioSeparator.h"
#include "features/AudioWindowDuration.h"
#include "features/AvgLuminanceDistribution.h"
#include "features/FrameContinuity.h"
#include "features/FrameDerivatives.h"
#include "features/MinAudioLevel.h"
#include "features/NativeAudioInfo.h"
#include "features/NativeVideoInfo.h"
#include "properties/PropertyBag.h"
#include "features/SceneHistoryLength.h"
#include "features/SmoothedVideoContinuity.h"
#include "platform/Trace.h"
#include "features/BackwardVideoContinuity.h"
#include "features/ForwardVideoContinuity.h"
#include "features/FrameColor.h"
#include "features/VideoSampleTime.h"

namespace {

using namespace VornPropertyBag;

// Times one call, the bag's Update, on synthetic input. Each iteration builds a new bag, registers
// the properties, fills the lists that act as input, closes all lists and only then updates. The
// clock is read by hand around Update, so building and destroying the bag do not count. Afterwards
// the value counts of three derived properties are checked, so that an update that computed too
// little is reported as an error and not as a fast run.
constexpr int32_t kFrames = 270000;
constexpr int32_t kLevels = 360000;
// 270000 / 48 = 5625 blocks, less the 48 that have no full history on one side, leaves 5577
// records in each direction.
constexpr int32_t kBlockRecords = kFrames / 48 - 48;

// The content analyzer's bag, filled and closed as at the end of an analysis.
std::unique_ptr<CPropertyBag> MakeBag() {
    auto bag = std::make_unique<CPropertyBag>();
    // Five of these get values below: sample time, frame colour, minimum audio level, and backward
    // and forward continuity. The others enter the bag with nothing added to them here.
    CProperty* properties[] = {
        new CNativeVideoInfo,
        new CNativeAudioInfo,
        new CAudioWindowDuration,
        new CSceneHistoryLength,
        new CVideoSampleTime,
        new CFrameColor,
        new CMinAudioLevel,
        new CAudioData,
        new CBackwardVideoContinuity,
        new CForwardVideoContinuity,
        new CFrameContinuity,
        new CAvgLuminanceDistribution,
        new CFrameDerivatives,
        new CAudioLevelDensity,
        new CAudioSeparator,
        new CSmoothedBackwardVideoContinuity,
        new CSmoothedForwardVideoContinuity,
    };
    for (CProperty* property : properties) {
        property->SetKind(PropertyKind::SIMPLE);
        bag->AddProperty(property);
    }

    // The fixed seed gives every iteration the same data. All values come from this one engine, so
    // reordering the draws changes the input.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> luminance(16.0f, 235.0f);
    std::uniform_real_distribution<float> quiet(1.0f, 2.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t i = 0; i < kFrames; ++i) {
        CPropertyData<VideoSampleTime> time;
        // The cast comes before the multiplication because 269999 * 400000 does not fit in 32
        // bits. Each stop equals the next start, leaving no gaps.
        time.value.start = static_cast<int64_t>(i) * 400000;
        time.value.stop = time.value.start + 400000;
        bag->AddListValue(&time);
        CPropertyData<FrameColor> color;
        color.value.y = luminance(random);
        color.value.v = color.value.u = 128.0f;
        bag->AddListValue(&color);
    }
    for (int32_t i = 0; i < kBlockRecords; ++i) {
        CPropertyData<BackwardVideoContinuity> backward;
        // Backward records start 48 blocks in: i = 0 gives 48 * 48 * 400000 = 921,600,000, or
        // 92.16 s. The forward records below start at 0 and stop 48 blocks before the last, so the
        // two with equal i lie 92.16 s apart.
        backward.value.time = static_cast<int64_t>(i + 48) * 48 * 400000;
        backward.value.logoMatch = unit(random);
        backward.value.boxSimilarity = unit(random);
        bag->AddListValue(&backward);
        CPropertyData<ForwardVideoContinuity> forward;
        forward.value.time = static_cast<int64_t>(i) * 48 * 400000;
        forward.value.logoMatch = unit(random);
        forward.value.boxSimilarity = unit(random);
        bag->AddListValue(&forward);
    }
    for (int32_t i = 0; i < kLevels; ++i) {
        CPropertyData<MinAudioLevel> level;
        // The time is the middle of the 30 ms window: 15 ms for i = 0, 45 ms for i = 1.
        level.value.time = static_cast<int64_t>(i) * 300000 + 150000;
        level.value.level = quiet(random);
        bag->AddListValue(&level);
    }
    // Goes over all registered properties, so lists that received no values are closed too.
    for (int32_t i = 0; i < bag->GetPropertyCount(); ++i) {
        GUID type;
        bag->FinishList(*bag->GetPropertyId(&type, i));
    }
    return bag;
}

void BM_DeriveThreeHours(benchmark::State& state) {
    const VornPlatform::TraceSink silent = {[](void*, const char*, size_t) {}, nullptr};
    // The old sink is put back by hand after the loop, so a failure has to leave the loop with
    // break; a return would skip that.
    const VornPlatform::TraceSink previous = VornPlatform::SetTraceSink(silent);
    for (auto _ : state) {
        // A new bag per round means no derived values from the round before are present when
        // Update starts.
        std::unique_ptr<CPropertyBag> bag = MakeBag();
        const auto start = std::chrono::steady_clock::now();
        const bool updated = bag->Update(true);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (!updated || bag->GetValueCount(AudioLevelDensity::kTypeId) != 200 ||
            bag->GetValueCount(FrameContinuity::kTypeId) != kFrames ||
            bag->GetValueCount(SmoothedForwardVideoContinuity::kTypeId) != kBlockRecords) {
            state.SkipWithError("a derived property did not compute");
            break;
        }
        benchmark::DoNotOptimize(bag->GetValueCount(AudioSeparator::kTypeId));
    }
    VornPlatform::SetTraceSink(previous);
    state.counters["frames"] = kFrames;
    state.counters["levels"] = kLevels;
}
// Manual time leaves out the costly filling of the bag, so the fixed count of five keeps the total
// run short.
BENCHMARK(BM_DeriveThreeHours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
