/*
 * Backs the high-resolution counter with the performance counter and the millisecond tick with
 * timeGetTime; a failed query returns false and leaves the caller's output untouched.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>

#include "platform/Clock.h"

namespace VornPlatform {
namespace {

bool QueryFrequency(int64_t* countsPerSecond) {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return false;
    *countsPerSecond = frequency.QuadPart;
    return true;
}

bool QueryCounter(int64_t* count) {
    LARGE_INTEGER counter;
    if (!QueryPerformanceCounter(&counter)) return false;
    *count = counter.QuadPart;
    return true;
}

// timeGetTime counts in 32 bits itself, so the tick goes from 4294967295 back to 0.
uint32_t TickMs() { return static_cast<uint32_t>(timeGetTime()); }

const ClockSource kSystemClock = {QueryFrequency, QueryCounter, TickMs};

}  // namespace

const ClockSource& SystemClock() { return kSystemClock; }

}  // namespace VornPlatform
