// The platform's clocks: QueryPerformanceCounter and timeGetTime on Windows,
// the monotonic clock elsewhere.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Clock.h"
#include "component/Timer.h"

namespace VornPlatform {
namespace {

TEST(SystemClock, CounterAndTickFollowRealTime) {
    const ClockSource& clock = SystemClock();
    int64_t frequency = 0;
    ASSERT_TRUE(clock.queryFrequency(&frequency));
    // At least a thousand counts a second, so one count lasts a millisecond or less.
    EXPECT_GE(frequency, 1000);

    int64_t before = 0;
    ASSERT_TRUE(clock.queryCounter(&before));
    const uint32_t tickBefore = clock.tickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int64_t after = 0;
    ASSERT_TRUE(clock.queryCounter(&after));
    const uint32_t tickAfter = clock.tickMs();

    const double counterMs = static_cast<double>(after - before) * 1000.0 / static_cast<double>(frequency);
    // Unsigned subtraction stays right when the 32-bit tick wraps: from 0xFFFFFFF0 to 0x22 it
    // gives 0x32, which is 50.
    const uint32_t tickMs = tickAfter - tickBefore;
    // Sleeps end late, never early; the upper bound only catches a wrong unit.
    EXPECT_GE(counterMs, 45.0);
    EXPECT_LT(counterMs, 5000.0);
    // Looser than the counter's bound, as the tick is in whole milliseconds and may advance in
    // coarser steps.
    EXPECT_GE(tickMs, 40u);
    EXPECT_LT(tickMs, 5000u);
}

TEST(SystemClock, TimerMeasuresInMilliseconds) {
    VornMultiZodivEruverter::CTimer timer(SystemClock());
    timer.Start();
    const double immediately = timer.GetElapsedMs();
    EXPECT_GE(immediately, 0.0);
    EXPECT_LT(immediately, 50.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // A second reading from the same Start; the bound of 28 leaves two milliseconds of slack below
    // the sleep.
    const double later = timer.GetElapsedMs();
    EXPECT_GE(later, 28.0);
    EXPECT_LT(later, 5000.0);
}

}  // namespace
}  // namespace VornPlatform
