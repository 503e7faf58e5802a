/*
 * Measures the loudness of incoming 16-bit audio, one record per buffer. Begin takes the sample
 * format and window duration from the property bag and resets the AudioData list, ProcessSample
 * appends to that list, and End finishes it. m_running gates ProcessSample, so buffers are refused
 * before a successful Begin and after End.
 */
#include "sampling/AudioDataAnalyzer.h"

#include <cmath>
#include <cstring>

#include "properties/PropertyData.h"
#include "platform/Trace.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

CAudioDataAnalyzer::CAudioDataAnalyzer(IVornConfigurablePropertyBag* bag) : CSampleAnalyzer(bag), m_windowSize(0) {
    std::memset(&m_format, 0, sizeof m_format);
}

HResult CAudioDataAnalyzer::Begin() {
    // Cleared first, so a Begin that fails on any path below leaves ProcessSample refusing
    // buffers.
    m_running = false;
    if (!m_bag) return VornCom::kEUnexpected;
    CPropertyData<NativeAudioInfo> format;
    if (!m_bag->GetValue(&format, 0)) return VornCom::kEUnexpected;
    // The buffer is stepped through by the channel count.
    if (format.value.channels == 0) return VornCom::kEUnexpected;
    m_format = format.value;
    m_bag->Recompute(AudioData::kTypeId);

    CPropertyData<AudioWindowDuration> window;
    if (!m_bag->GetValue(&window, 0)) {
        VornPlatform::Trace("Cannot get window duration \n");
        return VornCom::kEUnexpected;
    }
    const int32_t duration = static_cast<int32_t>(static_cast<uint32_t>(window.value.duration));
    VornPlatform::Trace("window duration : %d \n", duration);
    // Multiplying in 64 bits before dividing keeps fractions of a second: half of kHnsPerSecond at
    // 48000 samples per second gives 24000.
    m_windowSize = static_cast<int64_t>(duration) * static_cast<int64_t>(m_format.samplesPerSec) / kHnsPerSecond;
    VornPlatform::Trace("window size : %d \n", static_cast<int32_t>(m_windowSize));
    m_running = true;
    return VornCom::kSOk;
}

HResult CAudioDataAnalyzer::End() {
    if (!m_bag) return VornCom::kEUnexpected;
    m_running = false;
    m_bag->FinishList(AudioData::kTypeId);
    return VornCom::kSOk;
}

HResult CAudioDataAnalyzer::ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t) {
    if (!m_bag || !m_running) return VornCom::kEUnexpected;
    if (!bytes) return VornCom::kEInvalidArg;
    const int32_t values = count / 2;
    const int32_t channels = m_format.channels;
    // Squares in 32 bits, summed in single precision.
    float energy = 0.0f;
    for (int32_t i = 0; i < values; i += channels) {
        int16_t x;
        // memcpy because the byte pointer need not be aligned for 16-bit access.
        std::memcpy(&x, bytes + 2 * static_cast<size_t>(i), sizeof x);
        energy += static_cast<float>(static_cast<int32_t>(x) * static_cast<int32_t>(x));
    }
    CPropertyData<AudioData> record;
    record.value.time = start;
    // The divisor counts the values of all channels: a stereo buffer with 300 and 400 on its first
    // channel gives sqrt(250000) / 4 = 125.
    record.value.level = values > 0 ? static_cast<float>(std::sqrt(static_cast<double>(energy)) / values) : 0.0f;
    m_bag->AddListValue(&record);
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
