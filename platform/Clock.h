// Time sources behind CTimer: a high-resolution counter and a 32-bit
// millisecond tick. A ClockSource can be replaced (tests inject one to
// exercise the tick fall-back and a wrapping tick).
#ifndef VORN_PLATFORM_CLOCK_H
#define VORN_PLATFORM_CLOCK_H

#include <cstdint>

namespace VornPlatform {

struct ClockSource {
    // Counts per second of the high-resolution counter; false when there is none.
    bool (*queryFrequency)(int64_t* countsPerSecond);
    bool (*queryCounter)(int64_t* count);
    // Milliseconds since an arbitrary origin; wraps after 2^32.
    uint32_t (*tickMs)();
};

// QueryPerformanceFrequency/QueryPerformanceCounter and timeGetTime on
// Windows; the monotonic clock elsewhere.
const ClockSource& SystemClock();

}  // namespace VornPlatform

#endif
