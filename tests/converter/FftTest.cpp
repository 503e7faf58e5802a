/*
 * Checks the Fourier transform and its Hamming window against values computed independently in
 * double precision. Random input goes through the in-place transform and through a direct sum, and
 * the two spectra are compared bin by bin. Misuse is checked through the status that the object
 * keeps after a call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "Fft.h"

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
            // Read back from the float buffer, so both transforms start from exactly the same
            // rounded values.
            input[n] = {buffer[n].re, buffer[n].im};
        }
        fft.Transform(buffer);
        ASSERT_EQ(fft.GetStatus(), CFft::kOk);
        double worst = 0.0;
        double largest = 0.0;
        for (int k = 0; k < CFft::kSize; ++k) {
            std::complex<double> sum = 0.0;
            // The reference is the unscaled forward sum with a negative exponent; a transform that
            // divided by its size would miss it.
            for (int n = 0; n < CFft::kSize; ++n) sum += input[n] * std::polar(1.0, -2.0 * kPi * k * n / CFft::kSize);
            worst = std::max(worst, std::abs(sum - std::complex<double>(buffer[k].re, buffer[k].im)));
            largest = std::max(largest, std::abs(sum));
        }
        // Ten stages of single-precision butterflies.
        EXPECT_LT(worst, largest * 1e-6) << "round " << round;
    }
    CFft::FreeBuffer(buffer);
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
    // With 1024 points the peak lies at 511.5, between two entries, so entry 511 comes to about
    // 0.999998.
    EXPECT_GT(window[511], 0.9999f);
}

}  // namespace
}  // namespace VornTest
