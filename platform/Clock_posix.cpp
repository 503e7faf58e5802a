/*
 * Derives both time sources from one monotonic nanosecond reading, so the counter and the tick
 * share an origin and setting the wall clock moves neither.
 */
#include <time.h>

#include "platform/Clock.h"

namespace VornPlatform {
namespace {

int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widening before the multiplication keeps it in 64 bits; 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool QueryFrequency(int64_t* countsPerSecond) {
    *countsPerSecond = 1000000000;
    return true;
}

bool QueryCounter(int64_t* count) {
    *count = MonotonicNs();
    return true;
}

uint32_t TickMs() { return static_cast<uint32_t>(MonotonicNs() / 1000000); }

const ClockSource kSystemClock = {QueryFrequency, QueryCounter, TickMs};

}  // namespace

const ClockSource& SystemClock() { return kSystemClock; }

}  // namespace VornPlatform
