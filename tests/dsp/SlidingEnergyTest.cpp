// The sliding energy ring against the plain sum of the last W values, for
// every window length from 1 (the shortest its owners ask for) to 300 and a
// few large ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "dsp/SlidingEnergy.h"

namespace VornMultiZodivEruverter {
namespace {

TEST(SlidingEnergy, RingSizesFollowTheWindow) {
    const struct {
        uint32_t rate;
        int32_t window;
        uint32_t ring;
    } cases[] = {{44100, 4410, 8192}, {48000, 4800, 8192}, {8000, 800, 1024}, {10240, 1024, 1024}, {10, 1, 1}};
    for (const auto& c : cases) {
        CSlidingEnergy energy;
        ASSERT_TRUE(energy.Init(static_cast<int32_t>(int64_t{c.rate} * 1000000 / 10000000)));
        EXPECT_EQ(energy.WindowLength(), c.window);
        EXPECT_EQ(energy.RingSize(), c.ring);
    }
}

// Squares of 16-bit samples: 0, the largest (-32768^2 = 2^30), and random
// ones; a run of the largest makes the sum pass 2^32. The window of exactly
// the ring's size (a power of two) reads the old value before overwriting it.
TEST(SlidingEnergy, EnergyIsTheSumOfTheLastWindowForEveryLength) {
    std::vector<int32_t> windows;
    for (int32_t w = 1; w <= 300; ++w) windows.push_back(w);
    for (int32_t w : {1023, 1024, 1025, 4410, 8192}) windows.push_back(w);
    std::mt19937 random(3);
    for (int32_t window : windows) {
        SCOPED_TRACE(testing::Message() << "window " << window);
        const size_t count = static_cast<size_t>(3 * window + 37);
        std::vector<uint32_t> squares(count);
        for (size_t n = 0; n < count; ++n) {
            const int16_t x = (n / 50) % 4 == 1 ? -32768 : (n / 50) % 4 == 2 ? 0 : static_cast<int16_t>(random());
            squares[n] = static_cast<uint32_t>(int32_t{x} * int32_t{x});
        }
        CSlidingEnergy energy;
        ASSERT_TRUE(energy.Init(window));
        int64_t prefix = 0;
        for (size_t n = 0; n < count; ++n) {
            const bool full = energy.Push(squares[n]);
            ASSERT_EQ(full, static_cast<int64_t>(n) >= window) << n;
            if (!full) {
                prefix += squares[n];
                ASSERT_EQ(energy.Energy(), prefix) << n;
                continue;
            }
            int64_t sum = 0;
            for (size_t k = n + 1 - static_cast<size_t>(window); k <= n; ++k) sum += squares[k];
            ASSERT_EQ(energy.Energy(), sum) << n;
        }
    }
}

}  // namespace
}  // namespace VornMultiZodivEruverter
