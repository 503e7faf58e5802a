/*
 * Slides a window over the squared samples of the first channel and writes one record for each
 * full block of window positions. Begin turns the format and window duration from the bag into a
 * window length in frames, sets up m_energy for it and resets the block state. ProcessSample then
 * feeds m_energy frame by frame and keeps the smallest energy of the block with its time. That
 * state lives in members, so a block may span several buffers. End closes the list.
 */
#include "sampling/MinAudioLevelAnalyzer.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "properties/PropertyData.h"
#include "platform/Trace.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

// The ring's byte count must fit 32 bits.
constexpr uint64_t kMaxRingSize = uint64_t(1) << 30;

}  // namespace

CMinAudioLevelAnalyzer::CMinAudioLevelAnalyzer(IVornConfigurablePropertyBag* bag)
    : CSampleAnalyzer(bag),
      m_windowSize(0),
      m_minimum(0),
      m_minimumTime(0),
      m_blockPosition(0),
      m_samplePosition(0),
      m_windowDuration(0) {
    std::memset(&m_format, 0, sizeof m_format);
}

HResult CMinAudioLevelAnalyzer::Begin() {
    m_running = false;
    if (!m_bag) return VornCom::kEUnexpected;
    CPropertyData<NativeAudioInfo> format;
    CPropertyData<AudioWindowDuration> window;
    if (!m_bag->GetValue(&format, 0) || !m_bag->GetValue(&window, 0)) return VornCom::kEUnexpected;
    // The buffer is stepped through, and the time divided, by the channel count.
    if (format.value.channels == 0) return VornCom::kEUnexpected;

    const int32_t duration = static_cast<int32_t>(static_cast<uint32_t>(window.value.duration));
    int64_t window64 =
        static_cast<int64_t>(duration) * static_cast<int64_t>(format.value.samplesPerSec) / kHnsPerSecond;
    // Rounds up to a multiple of 16 frames: 10 ms at 44100 Hz is 441 frames and becomes 448.
    window64 = (window64 + 15) / 16 * 16;
    // Beyond 32 bits no ring could hold the window.
    if (window64 > INT32_MAX) return VornCom::kEOutOfMemory;
    VornPlatform::Trace("window size : %d \n", static_cast<int32_t>(window64));
    // A sample rate of 0 gives a window of 0 and is refused here, which keeps ProcessSample from
    // dividing by a zero rate.
    if (window64 <= 0) return VornCom::kEUnexpected;

    uint64_t ringSize = 1;
    while (ringSize < static_cast<uint64_t>(window64)) ringSize <<= 1;
    // A window of 448 frames gives a ring size of 512; a window above 2^30 frames would give 2^31
    // and is refused.
    if (ringSize > kMaxRingSize) return VornCom::kEOutOfMemory;
    VornPlatform::Trace("buffer size : %d \n", static_cast<int32_t>(ringSize));
    if (!m_energy.Init(static_cast<int32_t>(window64))) return VornCom::kEOutOfMemory;

    m_windowSize = static_cast<int32_t>(window64);
    m_format = format.value;
    m_windowDuration = window.value.duration;
    m_minimum = 0;
    m_minimumTime = 0;
    m_blockPosition = 0;
    m_samplePosition = 0;
    m_bag->Recompute(MinAudioLevel::kTypeId);
    m_running = true;
    return VornCom::kSOk;
}

// A block that has not reached m_windowSize positions by now leaves no record.
HResult CMinAudioLevelAnalyzer::End() {
    if (!m_bag) return VornCom::kEUnexpected;
    m_running = false;
    m_bag->FinishList(MinAudioLevel::kTypeId);
    return VornCom::kSOk;
}

HResult CMinAudioLevelAnalyzer::ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t) {
    if (!m_bag || !m_running) return VornCom::kEUnexpected;
    if (!bytes) return VornCom::kEInvalidArg;
    const int32_t values = count / 2;
    if (values < 1) return VornCom::kSOk;
    const int32_t channels = m_format.channels;
    // i counts interleaved values, not frames, so one second is divided by the channels here: in
    // 48 kHz stereo, i = 96000 gives 96000 * 5000000 / 48000, which is one second.
    const uint32_t frameStep = static_cast<uint32_t>(kHnsPerSecond) / static_cast<uint32_t>(channels);
    const int64_t rate = m_format.samplesPerSec;
    const int64_t halfWindow = m_windowDuration / 2;
    for (int32_t i = 0; i < values; i += channels) {
        int16_t x;
        std::memcpy(&x, bytes + 2 * static_cast<size_t>(i), sizeof x);
        // The largest square, (-32768)^2 = 2^30, still fits the signed product.
        const uint32_t q = static_cast<uint32_t>(static_cast<int32_t>(x) * static_cast<int32_t>(x));
        ++m_samplePosition;
        if (!m_energy.Push(q)) continue;
        const int64_t energy = m_energy.Energy();
        // Position 0 starts the minimum anew, so no block inherits the one before it.
        if (m_blockPosition == 0 || energy < m_minimum) {
            m_minimum = energy;
            // Times from the host may lie anywhere: wrap instead of overflowing.
            const int64_t offset = static_cast<int64_t>(i) * frameStep / rate;
            m_minimumTime = static_cast<int64_t>(static_cast<uint64_t>(start) + static_cast<uint64_t>(offset) -
                                                 static_cast<uint64_t>(halfWindow));
        }
        // With a window of 448, positions count from frame 448 on, so the first record is written
        // at frame 895.
        if (++m_blockPosition == m_windowSize) {
            CPropertyData<MinAudioLevel> record;
            record.value.time = m_minimumTime;
            record.value.level =
                static_cast<float>(std::sqrt(static_cast<double>(m_minimum)) / static_cast<double>(m_windowSize));
            m_bag->AddListValue(&record);
            m_blockPosition = 0;
        }
    }
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
