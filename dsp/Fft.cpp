/*
 * Runs the fixed-size transform in place on a caller's buffer, building the tables it needs on the
 * first use and keeping them until destruction. Transform checks its argument, has BuildTables run
 * while the marker is unset, then hands over to the active kernel. Failures are recorded in
 * m_status, which a later success does not reset.
 */
#include "dsp/Fft.h"

#include <cmath>
#include <new>

#include "dsp/FftKernels.h"

namespace VornMultiZodivEruverter {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

CFft::CFft() : m_status(kOk), m_tableMarker(-1), m_tables(nullptr) {}

CFft::~CFft() { delete m_tables; }

FftComplex* CFft::AllocateBuffer() {
    FftComplex* buffer = new (std::nothrow) FftComplex[kSize];
    if (!buffer) m_status = kOutOfMemory;
    return buffer;
}

void CFft::FreeBuffer(FftComplex* buffer) { delete[] buffer; }

void CFft::MakeHammingWindow(float* window) {
    if (!window) {
        m_status = kInvalidArgument;
        return;
    }
    // cos(2πn/1023) advanced by rotation.
    const double step = kTwoPi / (kSize - 1);
    const double stepCos = std::cos(step);
    const double stepSin = std::sin(step);
    double c = 1.0;
    double s = 0.0;
    window[0] = 0.08f;
    for (int32_t n = 1; n < kSize; ++n) {
        // Held apart because the sine update below still needs the old c.
        const double nextC = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nextC;
        window[n] = static_cast<float>(0.54 - 0.46 * c);
    }
}

bool CFft::BuildTables() {
    delete m_tables;
    m_tables = new (std::nothrow) FftTables;
    if (!m_tables) {
        m_status = kOutOfMemory;
        return false;
    }
    FftFillTables(m_tables);
    // Set only once the tables are filled, so a failed allocation is tried again by the next
    // Transform.
    m_tableMarker = kLog2Size;
    return true;
}

void CFft::Transform(FftComplex* buffer) {
    if (!buffer) {
        m_status = kInvalidArgument;
        return;
    }
    if (m_tableMarker != kLog2Size && !BuildTables()) return;
    FftTransform(buffer, *m_tables);
}

}  // namespace VornMultiZodivEruverter
