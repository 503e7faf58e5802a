// The frame tools' kernels against their references, measured side by side
// within one run: SumBytes against a plain vectorised read of the same
// buffer (ratio of bytes per second, target at least 0.8), and AddFrame
// against the scalar reference of its kernel on a 720 x 576 plane (speed-up,
// target at least 4).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/AddSaturating.h"
#include "dsp/SumBytes.h"
#include "sampling/FrameAccumulator.h"

namespace {

using namespace VornMultiZodivEruverter;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Touches every byte with 16-byte loads and the cheapest combination.
uint64_t ReadAll(const uint8_t* data, size_t count) {
#if defined(__SSE2__)
    __m128i a = _mm_setzero_si128();
    __m128i b = a;
    __m128i c = a;
    __m128i d = a;
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        a = _mm_or_si128(a, _mm_load_si128(reinterpret_cast<const __m128i*>(data + i)));
        b = _mm_or_si128(b, _mm_load_si128(reinterpret_cast<const __m128i*>(data + i + 16)));
        c = _mm_or_si128(c, _mm_load_si128(reinterpret_cast<const __m128i*>(data + i + 32)));
        d = _mm_or_si128(d, _mm_load_si128(reinterpret_cast<const __m128i*>(data + i + 48)));
    }
    alignas(16) uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)));
    uint64_t result = lanes[0] | lanes[1];
    for (; i < count; ++i) result |= data[i];
    return result;
#else
    uint64_t result = 0;
    for (size_t i = 0; i < count; ++i) result |= data[i];
    return result;
#endif
}

void BM_SumBytesAgainstReadLoop(benchmark::State& state) {
    // Four times the 32 MiB last-level cache of the machines it runs on.
    const size_t count = size_t{128} << 20;
    std::vector<uint8_t> storage(count + 16);
    uint8_t* data = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
    std::mt19937 random(1);
    for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(random());

    double sumSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(ReadAll(data, count));
        readSeconds += SecondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(SumBytes(data, static_cast<int32_t>(count)));
        const double seconds = SecondsSince(start);
        sumSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double bytes = static_cast<double>(count) * static_cast<double>(state.iterations());
    state.counters["sum_GBps"] = bytes / sumSeconds / 1e9;
    state.counters["read_GBps"] = bytes / readSeconds / 1e9;
    state.counters["sum_over_read"] = readSeconds / sumSeconds;
}
BENCHMARK(BM_SumBytesAgainstReadLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddFrameVectorAgainstScalar(benchmark::State& state) {
    const int32_t width = 720;
    const int32_t height = 576;
    std::mt19937 random(2);
    std::vector<std::vector<uint8_t>> planes(8, std::vector<uint8_t>(width * height + 1));
    for (auto& plane : planes) {
        for (uint8_t& byte : plane) byte = static_cast<uint8_t>(random());
    }
    CFrameAccumulator vector;
    if (!vector.Init(width, height)) {
        state.SkipWithError("cannot size the accumulator");
        return;
    }
    // The reference kernel alone onto partial sums of the same alignment.
    std::vector<uint16_t> scalarStorage(static_cast<size_t>(width) * height + 8);
    uint16_t* scalar = scalarStorage.data() + (16 - reinterpret_cast<uintptr_t>(scalarStorage.data()) % 16) % 16 / 2;

    // 64 frames a round, so that every round folds the partial sums once;
    // the planes start one byte off a 16-byte boundary, as host buffers may.
    constexpr int kFrames = 64;
    double vectorSeconds = 0.0;
    double scalarSeconds = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int f = 0; f < kFrames; ++f) AddSaturatingScalar(scalar, planes[f % planes.size()].data() + 1, width * height);
        scalarSeconds += SecondsSince(start);
        start = Clock::now();
        for (int f = 0; f < kFrames; ++f) vector.AddFrame(planes[f % planes.size()].data() + 1);
        const double seconds = SecondsSince(start);
        vectorSeconds += seconds;
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(vector.Sums()[0] + scalar[0]);
    }
    const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
    state.counters["vector_frames_per_s"] = frames / vectorSeconds;
    state.counters["scalar_frames_per_s"] = frames / scalarSeconds;
    state.counters["vector_speedup"] = scalarSeconds / vectorSeconds;
}
BENCHMARK(BM_AddFrameVectorAgainstScalar)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
