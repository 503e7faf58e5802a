#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dsp/Fft.h"
#include "dsp/FftKernels.h"
#include "tests/dsp/KernelCheck.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

constexpr double kPi = 3.14159265358979323846;

TEST(Fft, NullArgumentsSetStatusInvalidArgument) {
    CFft fft;
    EXPECT_EQ(fft.GetStatus(), CFft::kOk);
    fft.Transform(nullptr);
    EXPECT_EQ(fft.GetStatus(), CFft::kInvalidArgument);
    CFft other;
    other.MakeHammingWindow(nullptr);
    EXPECT_EQ(other.GetStatus(), CFft::kInvalidArgument);
}

TEST(Fft, TransformAgreesWithDirectTransformToSinglePrecision) {
    CFft fft;
    FftComplex* buffer = fft.AllocateBuffer();
    ASSERT_NE(buffer, nullptr);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::complex<double>> input(CFft::kSize);
        for (int n = 0; n < CFft::kSize; ++n) {
            buffer[n] = {value(random), value(random)};
            input[n] = {buffer[n].re, buffer[n].im};
        }
        fft.Transform(buffer);
        ASSERT_EQ(fft.GetStatus(), CFft::kOk);
        double worst = 0.0;
        double largest = 0.0;
        for (int k = 0; k < CFft::kSize; ++k) {
            std::complex<double> sum = 0.0;
            for (int n = 0; n < CFft::kSize; ++n) sum += input[n] * std::polar(1.0, -2.0 * kPi * k * n / CFft::kSize);
            worst = std::max(worst, std::abs(sum - std::complex<double>(buffer[k].re, buffer[k].im)));
            largest = std::max(largest, std::abs(sum));
        }
        // Ten stages of single-precision butterflies.
        EXPECT_LT(worst, largest * 1e-6) << "round " << round;
    }
    CFft::FreeBuffer(buffer);
}

// The transform as it was first written: per stage the twiddle advanced by
// the trigonometric recurrence, every block's butterfly for one twiddle
// before the next. The kernels must give exactly its bits. Each stage's
// twiddles are appended to `twiddles` as (wr, wi).
void RecurrenceTransform(FftComplex* buffer, std::vector<std::pair<double, double>>& twiddles) {
    constexpr int32_t kSize = CFft::kSize;
    for (int32_t i = 1; i < kSize - 1; ++i) {
        int32_t j = 0;
        for (int32_t bit = 0; bit < CFft::kLog2Size; ++bit) j |= ((i >> bit) & 1) << (CFft::kLog2Size - 1 - bit);
        if (i < j) std::swap(buffer[i], buffer[j]);
    }
    for (int32_t half = 1; half < kSize; half <<= 1) {
        const int32_t length = half << 1;
        const double theta = 2.0 * kPi / length;
        const double sinHalf = std::sin(0.5 * theta);
        const double wpr = -2.0 * sinHalf * sinHalf;
        const double wpi = -std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int32_t m = 0; m < half; ++m) {
            twiddles.emplace_back(wr, wi);
            for (int32_t i = m; i < kSize; i += length) {
                FftComplex& a = buffer[i];
                FftComplex& b = buffer[i + half];
                const float tr = static_cast<float>(wr * b.re - wi * b.im);
                const float ti = static_cast<float>(wr * b.im + wi * b.re);
                b.re = a.re - tr;
                b.im = a.im - ti;
                a.re += tr;
                a.im += ti;
            }
            const double previous = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + previous * wpi + wi;
        }
    }
}

struct InputCase {
    const char* name;
    float (*value)(std::mt19937& random, int n);
};

float Uniform(std::mt19937& random, int) { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random); }
// Up to 2^100: ten stages grow the values by at most 2^10 and stay finite.
float Large(std::mt19937& random, int n) { return Uniform(random, n) * 0x1p100f; }
// Down to 2^-140: products and sums in the subnormal range.
float Small(std::mt19937& random, int n) { return Uniform(random, n) * 0x1p-126f * (n % 3 == 0 ? 0x1p-14f : 1.0f); }
// Exponents from -60 to 60 side by side: sums that cancel and that lose the smaller term.
float MixedExponents(std::mt19937& random, int n) {
    const int exponent = std::uniform_int_distribution<int>(-60, 60)(random);
    return std::ldexp(Uniform(random, n), exponent);
}
// 16-bit samples of a tone with zero imaginary parts, as the audio container feeds it.
float Tone(std::mt19937& random, int n) {
    return n % 2 == 1 ? 0.0f : std::round(30000.0f * std::sin(0.37f * static_cast<float>(n / 2)) + Uniform(random, n));
}
float Zero(std::mt19937&, int n) { return n == 2 ? -0.0f : 0.0f; }

constexpr InputCase kCases[] = {{"uniform", &Uniform},     {"large", &Large}, {"small", &Small},
                                {"mixed", &MixedExponents}, {"tone", &Tone},   {"zero", &Zero}};

TEST(Fft, ReferenceGivesTheRecurrenceTransformBitForBit) {
    FftTables tables;
    FftFillTables(&tables);
    std::vector<std::pair<double, double>> twiddles;
    CFft fft;
    std::mt19937 random(11);
    std::vector<FftComplex> input(CFft::kSize);
    std::vector<FftComplex> expected(CFft::kSize);
    std::vector<FftComplex> scalar(CFft::kSize);
    std::vector<FftComplex> member(CFft::kSize);
    for (const InputCase& c : kCases) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            for (int n = 0; n < CFft::kSize; ++n) input[n] = {c.value(random, 2 * n), c.value(random, 2 * n + 1)};
            expected = input;
            twiddles.clear();
            RecurrenceTransform(expected.data(), twiddles);
            scalar = input;
            FftTransformScalar(scalar.data(), tables);
            member = input;
            fft.Transform(member.data());
            ASSERT_EQ(fft.GetStatus(), CFft::kOk);
            const size_t bytes = sizeof(FftComplex) * CFft::kSize;
            EXPECT_EQ(std::memcmp(scalar.data(), expected.data(), bytes), 0);
            EXPECT_EQ(std::memcmp(member.data(), expected.data(), bytes), 0);
            // The transform really ran: not the input, and finite throughout.
            EXPECT_NE(std::memcmp(expected.data(), input.data(), bytes), 0);
            for (const FftComplex& v : expected) ASSERT_TRUE(std::isfinite(v.re) && std::isfinite(v.im));
        }
    }
    // The same doubles as the recurrence, in the order of the stages: a twiddle
    // a few units in the last place off rarely moves a float of the result.
    ASSERT_EQ(twiddles.size(), static_cast<size_t>(CFft::kSize - 1));
    for (int32_t k = 1; k < CFft::kSize; ++k) {
        EXPECT_EQ(tables.twiddleRe[k], twiddles[k - 1].first) << k;
        EXPECT_EQ(tables.twiddleIm[k], twiddles[k - 1].second) << k;
    }
}

// The transform has one length; the SSE2 kernel meets every input kind at
// every float offset within 16 bytes and gives the reference's bits, also
// beside the smallest subnormals and signed zeros.
TEST(Fft, Sse2KernelEqualsTheReferenceForEveryInputAndOffset) {
    const DspKernels* sse2 = Sse2Kernels();
    if (!sse2) GTEST_SKIP() << "no SSE2 kernels on this target";
    FftTables tables;
    FftFillTables(&tables);
    std::mt19937 random(13);
    std::vector<FftComplex> input(CFft::kSize);
    std::vector<FftComplex> reference(CFft::kSize);
    const size_t bytes = sizeof(FftComplex) * CFft::kSize;
    for (const InputCase& c : kCases) {
        for (size_t offset = 0; offset < 16; offset += sizeof(float)) {
            for (int round = 0; round < 4; ++round) {
                SCOPED_TRACE(std::string(c.name) + " offset " + std::to_string(offset) + " round " + std::to_string(round));
                for (int n = 0; n < CFft::kSize; ++n) input[n] = {c.value(random, 2 * n), c.value(random, 2 * n + 1)};
                if (round == 3) {
                    input[5].re = std::numeric_limits<float>::denorm_min();
                    input[700].im = -std::numeric_limits<float>::denorm_min();
                    input[701] = {-0.0f, 0.0f};
                    input[900] = {-0.0f, -0.0f};
                }
                reference = input;
                FftTransformScalar(reference.data(), tables);
                VornTest::OffsetBuffer<FftComplex> kernel(CFft::kSize, offset);
                std::memcpy(kernel.data(), input.data(), bytes);
                sse2->fftTransform(kernel.data(), tables);
                ASSERT_EQ(std::memcmp(kernel.data(), reference.data(), bytes), 0);
            }
        }
    }
}

TEST(Fft, HammingWindowStartsAt008AndIsSymmetric) {
    CFft fft;
    std::vector<float> window(CFft::kSize, -1.0f);
    fft.MakeHammingWindow(window.data());
    EXPECT_EQ(window[0], 0.08f);
    EXPECT_NEAR(window[CFft::kSize - 1], 0.08, 1e-6);
    for (int n = 0; n < CFft::kSize; ++n) {
        EXPECT_NEAR(window[n], window[CFft::kSize - 1 - n], 1e-6) << n;
        EXPECT_NEAR(window[n], 0.54 - 0.46 * std::cos(2.0 * kPi * n / (CFft::kSize - 1)), 1e-6) << n;
    }
    EXPECT_GT(window[511], 0.9999f);
}

}  // namespace
}  // namespace VornTest
