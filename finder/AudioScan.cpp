#include "finder/AudioScan.h"

#include <cmath>
#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/TimeMath.h"
#include "component/FormatBounds.h"
#include "component/SlidingEnergy.h"
#include "component/Timer.h"
#include "VornFinder.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar* const kSource = VORN_TEXT("CVornContentFinder::AudioScan");
constexpr int64_t kHalfWindowHns = 500000;

// The quietest window of the current block of W windows.
struct BlockMinimum {
    int32_t position = 0;  // windows evaluated in the block
    int64_t energy = 0;
    int64_t time = 0;  // relative to the seek position
};

void ReportProgress(IProgressCallback* progress, const CTimer* timer, int32_t position, double offset,
                    double scale) {
    const double fraction = position * scale / 1000.0 + offset;
    const double elapsed = timer ? timer->GetElapsedMs() / 1000.0 : 0.0;
    const double total = elapsed / fraction;
    progress->OnProgress(static_cast<int32_t>(fraction * 1000.0), 1000, fraction, total, total - elapsed);
}

}  // namespace

IZulError* AudioScan(IConvertSource* source, int64_t start, int64_t end, CVornList* rawList,
                     IProgressCallback* progress, const CTimer* timer, double progressOffset, double progressScale) {
    VornPlatform::DebugOutput(VORN_TEXT("Audio scan"));
    if (!source || !rawList) return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("null pointer argument"));
    if (rawList->GetRecordSize() != static_cast<int32_t>(sizeof(RawAudioRecord))) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("invalid audio list size"));
    }

    VornCom::WAVEFORMATEX format;
    std::memset(&format, 0, sizeof format);
    if (IZulError* ignored = source->GetWaveFormat(&format, sizeof format)) ignored->Release();
    const int64_t range = TimeSpan(start, end);

    // Without a channel there are no frames, and below 10 samples per second
    // there is no 100-ms window.
    if (format.channels == 0 || format.samplesPerSec < 10 || !WithinBounds(format)) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("invalid audio format"));
    }
    const int64_t sampleRate = format.samplesPerSec;
    const int32_t windowLength = static_cast<int32_t>(sampleRate * 1000000 / kHnsPerSecond);
    const int32_t frameBytes = format.channels * 2;

    CSlidingEnergy window;
    if (!window.Init(windowLength)) {
        return MakeError(ErrNoResource, kSource, VORN_TEXT("cannot allocate temp buffer"));
    }
    rawList->Clear();

    if (IZulError* seekError = source->Seek(start)) return seekError;

    IZulError* result = nullptr;
    BlockMinimum minimum;
    int32_t lastProgress = 0;
    for (;;) {
        if (progress && progress->IsUserBreak()) {
            result = MakeError(ErrUserBreak, kSource, VORN_TEXT("user break"));
            break;
        }
        IConvertSample* sample = source->GetNextSample();
        if (!sample) break;

        int64_t t0 = 0;
        int64_t t1 = 0;
        result = sample->GetTime(&t0, &t1);
        if (result) {
            sample->Release();
            break;
        }
        const bool lastSample = t0 > range;

        if (progress) {
            const int32_t position = ProgressPosition(t0, range);
            if (position != lastProgress) {
                if (position > 0) ReportProgress(progress, timer, position, progressOffset, progressScale);
                lastProgress = position;
            }
        }

        uint8_t* data = nullptr;
        int32_t length = 0;
        result = sample->GetData(&data, &length);
        if (result || !data) {
            sample->Release();
            break;
        }

        const int32_t frames = length > 0 ? length / frameBytes : 0;
        for (int32_t i = 0; i < frames; ++i) {
            int16_t x;
            std::memcpy(&x, data + static_cast<size_t>(i) * frameBytes, sizeof x);
            const uint32_t square = static_cast<uint32_t>(int32_t{x} * int32_t{x});
            if (!window.Push(square)) continue;

            const int64_t energy = window.Energy();
            if (minimum.position == 0 || energy < minimum.energy) {
                minimum.energy = energy;
                minimum.time = t0 + int64_t{i} * kHnsPerSecond / sampleRate - kHalfWindowHns;
            }
            if (++minimum.position == windowLength) {
                RawAudioRecord record;
                std::memset(&record, 0, sizeof record);
                record.time = start + minimum.time;
                record.level = std::sqrt(static_cast<double>(minimum.energy)) / windowLength;
                rawList->Append(&record, sizeof record);
                minimum.position = 0;
            }
        }
        sample->Release();
        if (lastSample) break;
    }

    source->Stop();
    rawList->BuildIndex();
    return result;
}

}  // namespace VornMultiZodivEruverter
