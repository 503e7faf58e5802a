// The audio scan over one hour of 48 kHz stereo from an in-memory source;
// reports the scan's speed as a multiple of real time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "finder/AudioScan.h"
#include "tests/support/FakeSource.h"
#include "VornFinder.h"
#include "component/VornList.h"

namespace {

using namespace VornMultiZodivEruverter;

// Builds a source whose samples all point into one stored second of noise, then times whole scans
// over it. The scan returns null on success and otherwise an error object that has to be released
// here. Setup stays outside the loop and so outside the measure.
constexpr uint32_t kRate = 48000;
constexpr int64_t kHour = 3600LL * 10000000;

void BM_AudioScanOneHour(benchmark::State& state) {
    // One second of programme-like noise, delivered 3600 times in 100-ms samples.
    VornTest::PcmBuilder pcm(2, kRate);
    pcm.Noise(1.0, 8000.0);
    VornTest::FakeSource source;
    source.SetAudioFormat(2, kRate);
    const auto& samples = pcm.Samples();
    std::vector<uint8_t> bytes(samples.size() * sizeof(int16_t));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    const uint8_t* second = source.Store(std::move(bytes));
    const int32_t sampleBytes = kRate / 10 * 4;
    for (int64_t k = 0; k < 36000; ++k) {
        VornTest::SampleSpec piece;
        // The 64-bit k matters: the last start is 35,999,000,000, and the end of that sample meets
        // kHour exactly.
        piece.start = k * 1000000;
        piece.end = piece.start + 1000000;
        // Ten slices are used in turn, so k = 23 reads from byte 3 * 19200 = 57600. The hour thus
        // takes 192,000 bytes of audio rather than 691,200,000.
        piece.data = second + (k % 10) * sampleBytes;
        piece.length = sampleBytes;
        source.AddSample(piece);
    }

    CVornList* list = new CVornList(sizeof(RawAudioRecord));
    for (auto _ : state) {
        IZulError* error = AudioScan(&source, 0, kHour, list, nullptr, nullptr, 0.0, 1.0);
        if (error) {
            state.SkipWithError("scan failed");
            error->Release();
            break;
        }
        benchmark::DoNotOptimize(list->GetCount());
    }
    state.counters["records"] = list->GetCount();
    state.counters["realtime_multiple"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    list->Release();
}
BENCHMARK(BM_AudioScanOneHour)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
