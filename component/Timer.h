// Elapsed time of a long operation, from the high-resolution counter or,
// where there is none, from the millisecond tick.
#ifndef VORN_COMPONENT_TIMER_H
#define VORN_COMPONENT_TIMER_H

#include <cstdint>

#include "platform/Clock.h"

namespace VornMultiZodivEruverter {

class CTimer {
public:
    explicit CTimer(const VornPlatform::ClockSource& clock = VornPlatform::SystemClock());
    virtual ~CTimer() = default;

    void Start();
    // Milliseconds since Start(); from the tick, a 32-bit difference, so a
    // wrap of the tick between Start() and now still gives the right value.
    double GetElapsedMs() const;

private:
    uint32_t m_startTick;
    int64_t m_frequency;
    int64_t m_startCount;
    bool m_highResolution;
    const VornPlatform::ClockSource* m_clock;
};

}  // namespace VornMultiZodivEruverter

#endif
