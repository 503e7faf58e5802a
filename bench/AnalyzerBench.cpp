// The content analyzer's sample stages: YV12 pictures through the three
// video analyzers (the block analyzer's heavy picture every 48th included,
// its history already full) and 48 kHz stereo through the two audio
// analyzers. Reports pictures per second and multiples of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/AnalyzerFeed.h"
#include "analyzer/ContentAnalyzer.h"
#include "tests/support/PictureBuilder.h"
#include "platform/Trace.h"

namespace {

using namespace VornMultiZodivEruverter;

// Both benchmarks drive a content analyzer by hand: AddRef, Initialize, set the format, Begin,
// feed timed samples in the loop, End, Release. Input is built before the loop, so only the Add
// calls are measured. Sample times are in 100 ns units and keep rising across iterations, because
// the variables behind them live outside the loop. While a benchmark runs, trace output goes to
// this empty sink.
void Discard(void*, const char*, size_t) {}

// Swaps the trace sink on construction and puts the old one back on destruction. Declared before
// the analyzer, it also covers the early returns and the final Release.
class QuietTrace {
public:
    QuietTrace() : m_previous(VornPlatform::SetTraceSink({&Discard, nullptr})) {}
    ~QuietTrace() { VornPlatform::SetTraceSink(m_previous); }

private:
    VornPlatform::TraceSink m_previous;
};

void BM_AnalyzerVideo(benchmark::State& state) {
    const auto width = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    QuietTrace quiet;
    CVornContentAnalyzer* analyzer = new CVornContentAnalyzer();
    analyzer->AddRef();
    analyzer->Initialize();
    const std::vector<uint8_t> format = VornTest::VideoFormat(width, height);
    analyzer->SetVideoFormat(reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(format.data()));
    if (analyzer->BeginVideo() != VornCom::kSOk) {
        state.SkipWithError("BeginVideo failed");
        analyzer->Release();
        return;
    }
    std::vector<VornTest::YV12Picture> pictures;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        // Seeds 1 to 4 give the values 110, 130, 150 and 170, so the four pictures differ by more
        // than their noise.
        VornTest::YV12Picture picture(width, height, static_cast<uint8_t>(90 + 20 * seed));
        picture.Letterbox(height / 12).Logo(VornTest::Corner::TopRight, height / 8).Noise(6, seed);
        pictures.push_back(picture);
    }
    const int32_t size = static_cast<int32_t>(pictures[0].Bytes().size());
    int64_t index = 0;
    auto push = [&](int count) {
        for (int i = 0; i < count; ++i, ++index) {
            // The picture changes every 25 samples, one second at 40 ms each: index 2352 gives
            // 2352 / 25 = 94, and 94 % 4 picks pictures[2].
            const std::vector<uint8_t>& bytes = pictures[static_cast<size_t>(index / 25) % pictures.size()].Bytes();
            analyzer->AddVideoSample(bytes.data(), size, index * 400000, (index + 1) * 400000);
        }
    };
    push(48 * 49);  // fill the history: every 48th picture from now on is a heavy one
    // The warm-up ends at index 2352, a multiple of 48, so each batch of 48 holds exactly one
    // heavy picture.
    for (auto _ : state) push(48);
    state.counters["pictures_per_second"] =
        benchmark::Counter(48.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    analyzer->EndVideo();
    benchmark::DoNotOptimize(analyzer->Bag().GetValueCount(VornPropertyBag::BackwardVideoContinuity::kTypeId));
    analyzer->Release();
}
BENCHMARK(BM_AnalyzerVideo)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalyzerAudio(benchmark::State& state) {
    QuietTrace quiet;
    CVornContentAnalyzer* analyzer = new CVornContentAnalyzer();
    analyzer->AddRef();
    analyzer->Initialize();
    VornCom::WAVEFORMATEX format{};
    // Tag 1 is PCM; fields not set here stay zero from the braces.
    format.formatTag = 1;
    format.channels = 2;
    format.samplesPerSec = 48000;
    format.bitsPerSample = 16;
    analyzer->SetAudioFormat(&format);
    if (analyzer->BeginAudio() != VornCom::kSOk) {
        state.SkipWithError("BeginAudio failed");
        analyzer->Release();
        return;
    }
    VornTest::PcmBuilder pcm(2, 48000);
    pcm.Noise(10.0, 8000.0);
    const std::vector<int16_t>& samples = pcm.Samples();
    const int32_t bufferBytes = 4800 * 4;  // 100 ms
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    int64_t time = 0;
    for (auto _ : state) {
        // Ten seconds of audio in 100-ms buffers.
        for (int k = 0; k < 100; ++k, time += 1000000) {
            // Each pass replays the same 100 * 19200 = 1,920,000 bytes while time goes on rising.
            analyzer->AddAudioSample(bytes + k * bufferBytes, bufferBytes, time, time + 1000000);
        }
    }
    state.counters["realtime_multiple"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    analyzer->EndAudio();
    analyzer->Release();
}
BENCHMARK(BM_AnalyzerAudio)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
