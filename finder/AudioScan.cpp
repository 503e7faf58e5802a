#include "finder/AudioScan.h"

#include <cmath>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/TimeMath.h"
#include "component/FormatBounds.h"
#include "component/SamplePump.h"
#include "dsp/SlidingEnergy.h"
#include "component/Timer.h"
#include "VornFinder.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar* const kSource = VORN_TEXT("CVornContentFinder::AudioScan");
// One record per block of this many windows of this length (100 ms each).
constexpr int64_t kWindowHns = 100 * kHnsPerMillisecond;
constexpr int64_t kHalfWindowHns = kWindowHns / 2;
// Below this rate there is no whole sample in a window.
constexpr uint32_t kMinSampleRate = static_cast<uint32_t>(kHnsPerSecond / kWindowHns);
constexpr int32_t kBytesPerChannel = 2;  // 16-bit PCM
constexpr int32_t kPerMille = CSamplePump::kPerMille;

// The pump's defaults: asked before each pull, the first sample starting
// past the end still measured, a failing read fails the scan.
const CSamplePump::Settings kPumpSettings = {kSource, VORN_TEXT("user break")};

// The quietest window of the current block of W windows.
struct BlockMinimum {
    int32_t position = 0;  // windows evaluated in the block
    int64_t energy = 0;
    int64_t time = 0;  // relative to the seek position
};

// Measures the 100-ms windows of the samples and appends one record per
// block of W windows, W being the window's length in frames.
class CAudioLevelSink final : public CSamplePump::Sink {
public:
    CAudioLevelSink(CVornList& records, int64_t start, int64_t range, uint32_t sampleRate, int32_t channels,
                    const CTimer* timer, double progressOffset, double progressScale)
        : m_records(records),
          m_start(start),
          m_range(range),
          m_sampleRate(sampleRate),
          m_windowLength(static_cast<int32_t>(sampleRate * kWindowHns / kHnsPerSecond)),
          m_frameBytes(channels * kBytesPerChannel),
          m_timer(timer),
          m_progressOffset(progressOffset),
          m_progressScale(progressScale) {}

    bool Init() { return m_window.Init(m_windowLength); }

    // The frame loop works on copies of the block's state, kept in registers.
    bool Consume(const uint8_t* data, int32_t length, int64_t sampleStart, int64_t) override {
        if (!data) return false;
        const int32_t frameBytes = m_frameBytes;
        const int32_t frames = length > 0 ? length / frameBytes : 0;
        BlockMinimum minimum = m_minimum;
        for (int32_t i = 0; i < frames; ++i) {
            int16_t x;
            std::memcpy(&x, data + static_cast<size_t>(i) * frameBytes, sizeof x);
            const uint32_t square = static_cast<uint32_t>(int32_t{x} * int32_t{x});
            if (m_window.Push(square)) TakeWindow(minimum, sampleStart, i);
        }
        m_minimum = minimum;
        return true;
    }

    int32_t ProgressPosition(int64_t sampleStart) override {
        return VornMultiZodivEruverter::ProgressPosition(sampleStart, m_range);
    }

    // Progress of this scan is fraction * scale + offset of the caller's.
    void ReportProgress(IProgressCallback* progress, int32_t position, int64_t) override {
        const double fraction = position * m_progressScale / kPerMille + m_progressOffset;
        CSamplePump::ReportWithEstimate(progress, static_cast<int32_t>(fraction * kPerMille), fraction, m_timer);
    }

private:
    // The window ending at frame `frame` of the sample starting at `sampleStart`.
    void TakeWindow(BlockMinimum& minimum, int64_t sampleStart, int32_t frame) {
        const int64_t energy = m_window.Energy();
        if (minimum.position == 0 || energy < minimum.energy) {
            minimum.energy = energy;
            minimum.time = sampleStart + int64_t{frame} * kHnsPerSecond / m_sampleRate - kHalfWindowHns;
        }
        if (++minimum.position == m_windowLength) {
            AppendBlockRecord(minimum);
            minimum.position = 0;
        }
    }

    void AppendBlockRecord(const BlockMinimum& minimum) {
        RawAudioRecord record;
        std::memset(&record, 0, sizeof record);
        record.time = m_start + minimum.time;
        record.level = std::sqrt(static_cast<double>(minimum.energy)) / m_windowLength;
        m_records.Append(&record, sizeof record);
    }

    CVornList& m_records;
    int64_t m_start;
    int64_t m_range;
    int64_t m_sampleRate;
    int32_t m_windowLength;
    int32_t m_frameBytes;
    const CTimer* m_timer;
    double m_progressOffset;
    double m_progressScale;
    CSlidingEnergy m_window;
    BlockMinimum m_minimum;
};

IZulError* CheckArguments(IConvertSource* source, CVornList* rawList) {
    if (!source || !rawList) return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("null pointer argument"));
    if (rawList->GetRecordSize() != static_cast<int32_t>(sizeof(RawAudioRecord))) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("invalid audio list size"));
    }
    return nullptr;
}

// The source's format; an error for one without a channel, whose samples
// have no frames, or too slow for a sample in a window.
IZulError* ReadAudioFormat(IConvertSource* source, VornCom::WAVEFORMATEX* format) {
    std::memset(format, 0, sizeof *format);
    if (IZulError* ignored = source->GetWaveFormat(format, sizeof *format)) ignored->Release();
    if (format->channels == 0 || format->samplesPerSec < kMinSampleRate || !WithinBounds(*format)) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("invalid audio format"));
    }
    return nullptr;
}

}  // namespace

IZulError* AudioScan(IConvertSource* source, int64_t start, int64_t end, CVornList* rawList,
                     IProgressCallback* progress, const CTimer* timer, double progressOffset, double progressScale) {
    VornPlatform::DebugOutput(VORN_TEXT("Audio scan"));
    if (IZulError* error = CheckArguments(source, rawList)) return error;

    VornCom::WAVEFORMATEX format;
    if (IZulError* error = ReadAudioFormat(source, &format)) return error;
    const int64_t range = TimeSpan(start, end);
    CAudioLevelSink sink(*rawList, start, range, format.samplesPerSec, format.channels, timer, progressOffset,
                         progressScale);
    if (!sink.Init()) return MakeError(ErrNoResource, kSource, VORN_TEXT("cannot allocate temp buffer"));
    rawList->Clear();

    if (IZulError* seekError = source->Seek(start)) return seekError;
    CSamplePump pump(kPumpSettings, source, progress);
    IZulError* result = pump.Run(range, sink);
    rawList->BuildIndex();
    return result;
}

}  // namespace VornMultiZodivEruverter
