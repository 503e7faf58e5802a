#include "converter/AudioDataContainer.h"

#include <cstring>
#include <limits>
#include <new>

#include "component/AutoCleaner.h"
#include "component/FormatBounds.h"
#include "platform/DebugOutput.h"
#include "converter/Fft.h"
#include "VornDirectShow.h"
#include "component/ZulError.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar kContainerSource[] = VORN_TEXT("CAudioDataContainer::ParseSource");
const VornChar kExtractorSource[] = VORN_TEXT("CMediaInfoExtractor::ParseSource");
constexpr int32_t kFirstBin = 384;
constexpr int32_t kLastBin = 639;
constexpr int32_t kHop = 256;             // decimated frames between records
constexpr int32_t kRecordOffset = 3072;   // input frames from a record's time to the frame that completes it

IZulError* ExtractorError(const VornChar* message) { return MakeError(ErrInvalidArgument, kExtractorSource, message); }

// (t - t0) * 100 / (endRel - t0) truncated; 0 when the denominator is 0.
int32_t Percentage(int64_t t, int64_t t0, int64_t endRel) {
    int64_t numerator = 0;
    int64_t denominator = 0;
    int64_t scaled = 0;
    double value = 0.0;
    if (__builtin_sub_overflow(endRel, t0, &denominator) || __builtin_sub_overflow(t, t0, &numerator) ||
        __builtin_mul_overflow(numerator, int64_t{100}, &scaled)) {
        value = (static_cast<double>(t) - static_cast<double>(t0)) * 100.0 /
                (static_cast<double>(endRel) - static_cast<double>(t0));
    } else {
        if (denominator == 0) return 0;
        value = static_cast<double>(scaled / denominator);
    }
    if (!(value > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The working buffers of one parse.
class CEnergyReader {
public:
    CEnergyReader(std::vector<EnergyRecord>& records, uint32_t samplesPerSec)
        : m_records(records), m_rate(samplesPerSec) {
        m_collection = m_fft.AllocateBuffer();
        m_transform = m_fft.AllocateBuffer();
        m_window = new (std::nothrow) float[CFft::kSize];
        if (m_window) m_fft.MakeHammingWindow(m_window);
    }
    ~CEnergyReader() {
        CFft::FreeBuffer(m_collection);
        CFft::FreeBuffer(m_transform);
        delete[] m_window;
    }
    CEnergyReader(const CEnergyReader&) = delete;
    CEnergyReader& operator=(const CEnergyReader&) = delete;

    bool IsReady() const { return m_collection && m_transform && m_window; }

    // Takes every fourth frame of the sample (first two channels, mono
    // repeated) into the collection buffer; a full buffer gives a record.
    void AddFrames(const uint8_t* data, int32_t frames, int32_t channels, int64_t sampleTime) {
        const int32_t frameBytes = channels * 2;
        const int32_t rightOffset = channels > 1 ? 2 : 0;
        int32_t i = static_cast<int32_t>((4 - (m_frameCounter & 3)) & 3);
        for (; i < frames; i += 4) {
            const uint8_t* frame = data + static_cast<size_t>(i) * frameBytes;
            int16_t left = 0;
            int16_t right = 0;
            std::memcpy(&left, frame, 2);
            std::memcpy(&right, frame + rightOffset, 2);
            m_collection[m_collected].re = static_cast<float>(left / 32768.0);
            m_collection[m_collected].im = static_cast<float>(right / 32768.0);
            if (++m_collected == CFft::kSize) ProcessWindow(sampleTime, i);
        }
        m_frameCounter += frames;
    }

private:
    void ProcessWindow(int64_t sampleTime, int32_t frameIndex) {
        for (int32_t j = 0; j < CFft::kSize; ++j) {
            m_transform[j].re = m_collection[j].re * m_window[j];
            m_transform[j].im = m_collection[j].im * m_window[j];
        }
        m_fft.Transform(m_transform);
        double energy = 0.0;
        for (int32_t k = kFirstBin; k <= kLastBin; ++k) {
            const float power = m_transform[k].re * m_transform[k].re + m_transform[k].im * m_transform[k].im;
            energy += power;
        }
        const int64_t time = sampleTime + (static_cast<int64_t>(frameIndex - kRecordOffset) * kHnsPerSecond) /
                                              static_cast<int64_t>(m_rate);
        m_records.push_back({time, energy, 0.0});
        std::memmove(m_collection, m_collection + kHop, sizeof(FftComplex) * (CFft::kSize - kHop));
        m_collected = CFft::kSize - kHop;
    }

    std::vector<EnergyRecord>& m_records;
    uint32_t m_rate;
    CFft m_fft;
    FftComplex* m_collection = nullptr;
    FftComplex* m_transform = nullptr;
    float* m_window = nullptr;
    int32_t m_collected = 0;
    int64_t m_frameCounter = 0;
};

}  // namespace

CAudioDataContainer::CAudioDataContainer() : m_duration(0) { std::memset(&m_waveFormat, 0, sizeof m_waveFormat); }

CAudioDataContainer::~CAudioDataContainer() = default;

IZulError* CAudioDataContainer::ParseSource(const void* source, uint32_t option, int64_t start, int64_t end,
                                            IProgressCallback* progress) {
    if (!m_tool.Load()) return MakeError(ErrExternalFailure, kContainerSource, VORN_TEXT("cannot initialize ConTool"));
    IConvertManagerEx5* manager = nullptr;
    if (m_tool.Manager()->QueryInterface(IID_IConvertManagerEx5, reinterpret_cast<void**>(&manager)) != VornCom::kSOk ||
        !manager) {
        return MakeError(ErrExternalFailure, kContainerSource, VORN_TEXT("Cannot get convert Manager Ex5 interface"));
    }
    IConvertSource* opened = nullptr;
    IZulError* openError = manager->OpenSource(source, option, &opened, 0);
    manager->Release();
    CAutoCleaner cleaner;
    if (!cleaner.AddObject(opened)) {
        opened->Release();
        if (openError) return openError;
        return MakeError(ErrNoResource, kContainerSource, VORN_TEXT("cannot open source"));
    }
    if (openError) return openError;
    if (!opened) return MakeError(ErrExternalFailure, kContainerSource, VORN_TEXT("cannot open source"));

    m_duration = opened->GetDuration();
    if (end > m_duration) {
        ExtendSource(opened, end);
        m_duration = opened->GetDuration();
    }
    if (start < 0) return ExtractorError(VORN_TEXT("invalid starttime"));
    if (end <= 0 || end > m_duration) end = m_duration;
    if (end <= start) return ExtractorError(VORN_TEXT("invalid start/end time"));
    if (opened->IsUncompressed() == 0) return ExtractorError(VORN_TEXT("uncompressed data needed"));
    const VornCom::AM_MEDIA_TYPE* mediaType = opened->GetMediaType();
    if (!mediaType) return ExtractorError(VORN_TEXT("cannot get media type"));
    if (mediaType->majorType != VornCom::MEDIATYPE_Audio) return ExtractorError(VORN_TEXT("invalid media type"));
    if (IZulError* formatError = opened->GetWaveFormat(&m_waveFormat, sizeof m_waveFormat)) return formatError;
    // Frames are counted in channels and record times in samples per second.
    if (m_waveFormat.channels == 0 || m_waveFormat.samplesPerSec == 0 || !WithinBounds(m_waveFormat)) {
        return ExtractorError(VORN_TEXT("invalid wave format"));
    }
    if (IZulError* seekError = opened->Seek(start)) return seekError;
    return ReadSource(opened, start, end, progress);
}

IZulError* CAudioDataContainer::ReadSource(IConvertSource* source, int64_t start, int64_t end,
                                           IProgressCallback* progress) {
    CEnergyReader reader(m_records, m_waveFormat.samplesPerSec);
    bool userBreak = false;
    if (reader.IsReady()) {
        m_records.clear();
        const int64_t endRel = end - start;
        const int32_t channels = m_waveFormat.channels;
        const int32_t frameBytes = channels * 2;
        bool firstSample = true;
        bool atEnd = false;
        int64_t t0 = 0;
        int32_t percentage = 0;
        int32_t lastPercentage = -1;
        while (!atEnd && !userBreak) {
            IConvertSample* sample = source->GetNextSample();
            if (!sample) {
                atEnd = true;
            } else {
                int64_t t = 0;
                int64_t sampleEnd = 0;
                if (IZulError* timeError = sample->GetTime(&t, &sampleEnd)) {
                    // Without a time the sample cannot be placed: reading ends.
                    timeError->Release();
                    atEnd = true;
                } else {
                    if (firstSample) {
                        t0 = t;
                        percentage = 0;
                        firstSample = false;
                    } else {
                        percentage = Percentage(t, t0, endRel);
                    }
                    if (t > endRel) {
                        atEnd = true;
                    } else if (t >= 0) {
                        uint8_t* data = nullptr;
                        int32_t length = 0;
                        if (IZulError* dataError = sample->GetData(&data, &length)) {
                            dataError->Release();
                            atEnd = true;
                        } else {
                            const int32_t frames = length / frameBytes;
                            if (frames > 0 && data) reader.AddFrames(data, frames, channels, t + start);
                        }
                    }
                }
                sample->Release();
            }
            if (progress) {
                if (progress->IsUserBreak()) userBreak = true;
                if (percentage != lastPercentage) {
                    progress->OnProgress(percentage, 100, percentage / 100.0, 0.0, 0.0);
                    lastPercentage = percentage;
                }
            }
        }
    }
    source->Stop();
    if (userBreak) return MakeError(ErrUserBreak, kExtractorSource, VORN_TEXT("user break"));
    return nullptr;
}

bool CAudioDataContainer::ExtendSource(IConvertSource* source, int64_t end) {
    using namespace VornCom;
    CAutoCleaner cleaner;
    IGraphBuilder* graph = nullptr;
    if (source->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&graph)) != kSOk || !graph) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get interface \n"));
        return false;
    }
    if (!cleaner.AddObject(graph)) {
        graph->Release();
        return false;
    }
    IEnumFilters* filters = nullptr;
    if (graph->EnumFilters(&filters) != kSOk || !filters) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get filter enumerator \n"));
        return false;
    }
    if (!cleaner.AddObject(filters)) {
        filters->Release();
        return false;
    }
    IBaseFilter* sourceFilter = nullptr;
    for (;;) {
        IBaseFilter* filter = nullptr;
        uint32_t fetched = 0;
        if (filters->Next(1, &filter, &fetched) != kSOk || !filter) break;
        CLSID classId;
        std::memset(&classId, 0, sizeof classId);
        if (filter->GetClassID(&classId) == kSOk && classId == CLSID_VornSourceFilter) {
            VornPlatform::DebugOutput(VORN_TEXT("found brel source filter \n"));
            if (sourceFilter) sourceFilter->Release();
            sourceFilter = filter;
        } else {
            filter->Release();
        }
    }
    if (!sourceFilter) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot find brel source filter \n"));
        return false;
    }
    if (!cleaner.AddObject(sourceFilter)) {
        sourceFilter->Release();
        return false;
    }
    IEnumPins* pins = nullptr;
    if (sourceFilter->EnumPins(&pins) != kSOk || !pins) return false;
    if (!cleaner.AddObject(pins)) {
        pins->Release();
        return false;
    }
    IPin* pin = nullptr;
    uint32_t fetched = 0;
    if (pins->Next(1, &pin, &fetched) != kSOk || !pin) return false;
    if (!cleaner.AddObject(pin)) {
        pin->Release();
        return false;
    }
    IPin* downstream = nullptr;
    if (pin->ConnectedTo(&downstream) != kSOk || !downstream) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get connected filter \n"));
        return false;
    }
    if (!cleaner.AddObject(downstream)) {
        downstream->Release();
        return false;
    }
    ISourceEndTime* endTime = nullptr;
    if (sourceFilter->QueryInterface(IID_ISourceEndTime, reinterpret_cast<void**>(&endTime)) != kSOk || !endTime) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get interface \n"));
        return false;
    }
    if (!cleaner.AddObject(endTime)) {
        endTime->Release();
        return false;
    }
    if (graph->Disconnect(pin) != kSOk) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot disconnect pins \n"));
        return false;
    }
    if (endTime->SetEndTime(end) != kSOk) return false;
    if (graph->Connect(pin, downstream) != kSOk) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot connect pins.. \n"));
        return false;
    }
    IMediaSeeking* seeking = nullptr;
    if (graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)) != kSOk || !seeking) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot find seek interface.. \n"));
        return false;
    }
    seeking->Release();
    return true;
}

}  // namespace VornMultiZodivEruverter
