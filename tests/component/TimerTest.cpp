/*
 * Checks CTimer against a clock that moves only when a test moves it, so elapsed times can be
 * compared exactly. The timer gets its readings through the callbacks of a ClockSource, and those
 * read static fields. The fields keep their values from one test to the next, so a test sets the
 * ones it relies on before it makes its timer; the last test uses the real clock instead.
 */
#include <gtest/gtest.h>

#include "component/Timer.h"

namespace VornMultiZodivEruverter {
namespace {

// A clock whose readings the test sets.
struct FakeClock {
    static bool frequencyOk;
    static int64_t frequency;
    static int64_t counter;
    static uint32_t tick;

    static bool QueryFrequency(int64_t* value) {
        *value = frequency;
        return frequencyOk;
    }
    static bool QueryCounter(int64_t* value) {
        *value = counter;
        return true;
    }
    static uint32_t Tick() { return tick; }
    static const VornPlatform::ClockSource& Source() {
        static const VornPlatform::ClockSource source = {QueryFrequency, QueryCounter, Tick};
        return source;
    }
};
bool FakeClock::frequencyOk = true;
int64_t FakeClock::frequency = 1000000;
int64_t FakeClock::counter = 0;
uint32_t FakeClock::tick = 0;

TEST(Timer, HighResolutionCounter) {
    FakeClock::frequencyOk = true;
    FakeClock::frequency = 1000000;
    FakeClock::counter = 5000000;
    CTimer timer(FakeClock::Source());
    timer.Start();
    // 2500 counts at 1000000 counts a second are 2.5 ms, a fraction the tick could not express.
    FakeClock::counter += 2500;
    EXPECT_DOUBLE_EQ(timer.GetElapsedMs(), 2.5);
}

TEST(Timer, TickFallbackInWholeMillisecondsAcrossAWrap) {
    // Unsigned subtraction carries the difference over the wrap: 0x00000010 - 0xFFFFFF00 is 0x110
    // modulo 2^32, which is 272.
    struct Case {
        bool frequencyOk;
        int64_t frequency;
        uint32_t start;
        uint32_t now;
        double expected;
    } cases[] = {
        {false, 1000000, 1000, 1250, 250.0},
        {false, 1000000, 0xFFFFFF00u, 0x00000010u, 272.0},  // the tick wrapped
        {true, 0, 10, 15, 5.0},                             // a counter without a frequency is no counter
    };
    for (const Case& c : cases) {
        FakeClock::frequencyOk = c.frequencyOk;
        FakeClock::frequency = c.frequency;
        FakeClock::counter = 123;
        FakeClock::tick = c.start;
        CTimer timer(FakeClock::Source());
        timer.Start();
        // The counter jumps as well, so a timer that wrongly used it would not arrive at the
        // expected tick difference.
        FakeClock::counter = 999999;
        FakeClock::tick = c.now;
        EXPECT_EQ(timer.GetElapsedMs(), c.expected);
    }
}

TEST(Timer, SystemClockRightAfterStart) {
    CTimer timer;
    timer.Start();
    const double elapsed = timer.GetElapsedMs();
    EXPECT_GE(elapsed, 0.0);
    EXPECT_LT(elapsed, 50.0);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
