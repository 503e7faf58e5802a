#include "component/Timer.h"

namespace VornMultiZodivEruverter {

CTimer::CTimer(const VornPlatform::ClockSource& clock)
    : m_startTick(0), m_frequency(1), m_startCount(0), m_highResolution(false), m_clock(&clock) {
    // A counter that reports no positive frequency is no counter: Start() and
    // GetElapsedMs() must agree on the tick then.
    m_highResolution = m_clock->queryFrequency(&m_frequency) && m_frequency > 0;
}

void CTimer::Start() {
    if (m_highResolution) {
        m_clock->queryCounter(&m_startCount);
    } else {
        m_startTick = m_clock->tickMs();
    }
}

double CTimer::GetElapsedMs() const {
    if (m_highResolution) {
        int64_t now = 0;
        m_clock->queryCounter(&now);
        return static_cast<double>(now - m_startCount) / static_cast<double>(m_frequency) * 1000.0;
    }
    const uint32_t elapsed = m_clock->tickMs() - m_startTick;
    return static_cast<double>(elapsed);
}

}  // namespace VornMultiZodivEruverter
