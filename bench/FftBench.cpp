// The 1024-point forward transform of the audio data container and the tempo
// analysis, through the class and through each kernel alone (scalar
// reference, SSE2 kernel).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "dsp/Fft.h"
#include "dsp/FftKernels.h"

namespace {

using namespace VornMultiZodivEruverter;

void FillRandom(FftComplex* buffer) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int32_t n = 0; n < CFft::kSize; ++n) buffer[n] = {value(random), value(random)};
}

// Each round transforms a fresh copy of the same input (the copy of 8 KiB is
// part of the measure).
void BM_FftTransform(benchmark::State& state) {
    CFft fft;
    FftComplex input[CFft::kSize];
    FillRandom(input);
    FftComplex* buffer = fft.AllocateBuffer();
    for (auto _ : state) {
        std::memcpy(buffer, input, sizeof input);
        fft.Transform(buffer);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    CFft::FreeBuffer(buffer);
}
BENCHMARK(BM_FftTransform);

template <void (*Kernel)(FftComplex*, const FftTables&)>
void BM_FftKernel(benchmark::State& state) {
    FftTables tables;
    FftFillTables(&tables);
    FftComplex input[CFft::kSize];
    FillRandom(input);
    FftComplex buffer[CFft::kSize];
    for (auto _ : state) {
        std::memcpy(buffer, input, sizeof input);
        Kernel(buffer, tables);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_TEMPLATE(BM_FftKernel, FftTransformScalar)->Name("BM_FftKernelScalar");
BENCHMARK_TEMPLATE(BM_FftKernel, FftTransform)->Name("BM_FftKernelVector");

}  // namespace
