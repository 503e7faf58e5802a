// The kernels of dsp/, each family's scalar reference against its SSE2
// kernel on the same data (argument kernel:0 the reference, kernel:1 SSE2;
// SSE2 runs are skipped where the target has none). The sliding energy ring
// has one form.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/AddSaturating.h"
#include "dsp/Cpu.h"
#include "dsp/DensityKernel.h"
#include "dsp/FftKernels.h"
#include "dsp/SlidingEnergy.h"
#include "dsp/SumBytes.h"

namespace {

using namespace VornMultiZodivEruverter;

constexpr int32_t kPlane = 720 * 576;

const DspKernels* Kernels(benchmark::State& state) {
    const DspKernels* kernels = state.range(0) == 0 ? &ScalarKernels() : Sse2Kernels();
    if (!kernels) state.SkipWithError("no SSE2 kernels on this target");
    return kernels;
}

std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

// A luminance plane one byte off a 16-byte boundary, as host buffers may be.
void BM_DspSumBytes(benchmark::State& state) {
    const DspKernels* kernels = Kernels(state);
    if (!kernels) return;
    const std::vector<uint8_t> plane = RandomBytes(kPlane + 1, 1);
    for (auto _ : state) benchmark::DoNotOptimize(kernels->sumBytes(plane.data() + 1, kPlane));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPlane);
}
BENCHMARK(BM_DspSumBytes)->ArgName("kernel")->Arg(0)->Arg(1);

void BM_DspAddSaturating(benchmark::State& state) {
    const DspKernels* kernels = Kernels(state);
    if (!kernels) return;
    const std::vector<uint8_t> plane = RandomBytes(kPlane + 1, 2);
    std::vector<uint16_t> storage(kPlane + 8, 0);
    uint16_t* partial = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16 / 2;
    for (auto _ : state) {
        kernels->addSaturating(partial, plane.data() + 1, kPlane);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPlane);
}
BENCHMARK(BM_DspAddSaturating)->ArgName("kernel")->Arg(0)->Arg(1);

// Each round transforms a fresh copy of the same input.
void BM_DspFft(benchmark::State& state) {
    const DspKernels* kernels = Kernels(state);
    if (!kernels) return;
    FftTables tables;
    FftFillTables(&tables);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    FftComplex input[CFft::kSize];
    for (FftComplex& v : input) v = {value(random), value(random)};
    FftComplex buffer[CFft::kSize];
    for (auto _ : state) {
        std::memcpy(buffer, input, sizeof input);
        kernels->fftTransform(buffer, tables);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DspFft)->ArgName("kernel")->Arg(0)->Arg(1);

// The audio level density's call: 200 points against an hour's quiet levels.
void BM_DspDensity(benchmark::State& state) {
    const DspKernels* kernels = Kernels(state);
    if (!kernels) return;
    constexpr int32_t kPoints = 200;
    constexpr int32_t kLevels = 4096;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(0.0f, 2.0f);
    std::vector<float> levels(kLevels);
    for (float& l : levels) l = level(random);
    double points[kPoints];
    for (int32_t k = 0; k < kPoints; ++k) points[k] = static_cast<double>(2 * k) / 200.0;
    double sums[kPoints];
    for (auto _ : state) {
        std::memset(sums, 0, sizeof sums);
        kernels->accumulateDensity(points, kPoints, levels.data(), kLevels, sums);
        benchmark::DoNotOptimize(sums);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints * kLevels);
}
BENCHMARK(BM_DspDensity)->ArgName("kernel")->Arg(0)->Arg(1);

// One second of 48 kHz squares through the 100-ms window of the audio scan.
void BM_DspSlidingEnergy(benchmark::State& state) {
    constexpr int32_t kValues = 48000;
    std::mt19937 random(5);
    std::vector<uint32_t> squares(kValues);
    for (uint32_t& square : squares) {
        const int32_t x = static_cast<int16_t>(random());
        square = static_cast<uint32_t>(x * x);
    }
    CSlidingEnergy energy;
    if (!energy.Init(4800)) {
        state.SkipWithError("cannot allocate the ring");
        return;
    }
    for (auto _ : state) {
        int64_t smallest = INT64_MAX;
        for (uint32_t square : squares) {
            if (energy.Push(square) && energy.Energy() < smallest) smallest = energy.Energy();
        }
        benchmark::DoNotOptimize(smallest);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kValues);
}
BENCHMARK(BM_DspSlidingEnergy);

}  // namespace
