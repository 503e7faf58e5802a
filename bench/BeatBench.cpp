// The beat detector over ten minutes of 44.1 kHz stereo click track served by
// the test media conversion library; reports the speed as a multiple of real
// time. The library's synthesis of the samples is part of the measure.
#include <benchmark/benchmark.h>

#include "beat/BeatDetector.h"
#include "tests/support/CodecFolder.h"

namespace {

using namespace VornMultiZodivEruverter;

constexpr double kSeconds = 600.0;

void BM_BeatDetectorTenMinutes(benchmark::State& state) {
    VornTest::RegistryFolder folder(VornTest::CodecFolder("pcm"));
    VornTestCodec::SourceDescription description;
    description.sampleRate = 44100;
    description.channels = 2;
    description.seconds = kSeconds;
    description.framesPerSample = 4410;
    CVornBeatDetector* detector = new CVornBeatDetector();
    detector->AddRef();
    for (auto _ : state) {
        IZulError* error = detector->AnalyzeSource(&description, 0, 0, 0, nullptr);
        if (!error) error = detector->DetectBeats(0.5);
        if (error) {
            state.SkipWithError("analysis failed");
            error->Release();
            break;
        }
        benchmark::DoNotOptimize(detector->GetBeatCount());
    }
    state.counters["beats"] = detector->GetBeatCount();
    state.counters["tempo_segments"] = detector->GetTempoSegmentCount();
    state.counters["realtime_multiple"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    detector->Release();
}
BENCHMARK(BM_BeatDetectorTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
