/*
 * Turns 16-bit PCM audio from a time range of a source into a list of band-energy records.
 * ParseSource loads the conversion library, opens and checks the source, seeks, and hands over to
 * ReadSource, which lets a sample pump feed a CEnergyReader. The reader keeps every fourth frame,
 * gathers these into overlapping FFT windows and appends a record per full window straight to the
 * container's m_records. When the requested end lies past the duration, ExtendSource first tries
 * to move the end time inside the filter graph.
 */
#include "converter/AudioDataContainer.h"

#include <cstring>
#include <limits>
#include <new>

#include "component/AutoCleaner.h"
#include "component/SamplePump.h"
#include "component/FormatBounds.h"
#include "platform/DebugOutput.h"
#include "dsp/Fft.h"
#include "VornDirectShow.h"
#include "component/ZulError.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar kContainerSource[] = VORN_TEXT("CAudioDataContainer::ParseSource");
// Errors about the time range or the format carry this source name; failures to load the library
// or open the source carry the one above.
const VornChar kExtractorSource[] = VORN_TEXT("CMediaInfoExtractor::ParseSource");
// Band edges, both included, in bins of a 1024-point transform. At 44100 Hz the decimated rate is
// 11025 Hz, so bin 384 lies at 384 * 11025 / 1024, about 4134 Hz. Bins above 512 hold negative
// frequencies, so 385 to 639 lie symmetrically around 512.
constexpr int32_t kFirstBin = 384;
constexpr int32_t kLastBin = 639;
constexpr int32_t kDecimation = 4;       // input frames per frame of the quarter-rate spectrum
// 256 decimated frames are 1024 input frames; neighbouring windows of 1024 decimated frames share
// 768 of them.
constexpr int32_t kHop = 256;             // decimated frames between records
// The last kept frame of a window comes 1023 * 4 = 4092 input frames after its first, so a
// record's time lies 4092 - 3072 = 1020 input frames into the window.
constexpr int32_t kRecordOffset = 3072;   // input frames from a record's time to the frame that completes it
constexpr int32_t kBytesPerChannel = 2;   // 16-bit PCM
constexpr double kSampleScale = 32768.0;  // 16-bit full scale
constexpr int32_t kPercent = 100;

IZulError* ExtractorError(const VornChar* message) { return MakeError(ErrInvalidArgument, kExtractorSource, message); }

// (t - t0) * 100 / (endRel - t0) truncated; 0 when the denominator is 0.
int32_t Percentage(int64_t t, int64_t t0, int64_t endRel) {
    int64_t numerator = 0;
    int64_t denominator = 0;
    int64_t scaled = 0;
    double value = 0.0;
    // The integer path is exact; only when a step would overflow does the less exact double
    // formula take over. E.g. t = 50, t0 = 10, endRel = 210: 40 * 100 / 200 = 20.
    if (__builtin_sub_overflow(endRel, t0, &denominator) || __builtin_sub_overflow(t, t0, &numerator) ||
        __builtin_mul_overflow(numerator, int64_t{kPercent}, &scaled)) {
        value = (static_cast<double>(t) - static_cast<double>(t0)) * kPercent /
                (static_cast<double>(endRel) - static_cast<double>(t0));
    } else {
        if (denominator == 0) return 0;
        value = static_cast<double>(scaled / denominator);
    }
    // Converting a double outside the int32_t range is undefined, so the value is clamped before
    // the cast.
    if (!(value > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// The break query after every pull; neither the first sample starting past
// the end nor one starting before the seek position is read; a sample
// without a time cannot be placed, so a failing read ends the parse.
CSamplePump::Settings PumpSettings() {
    // The source name and text of the error that a stop request from the progress callback leads
    // to.
    CSamplePump::Settings settings = {kExtractorSource, VORN_TEXT("user break")};
    settings.breakQuery = CSamplePump::BreakQuery::AfterEachPull;
    settings.consumeEndSample = false;
    settings.skipNegativeStarts = true;
    settings.timeFailure = CSamplePump::ReadFailure::End;
    settings.dataFailure = CSamplePump::ReadFailure::End;
    settings.progress = CSamplePump::Progress::ChangedAfterBreakQuery;
    return settings;
}

// The working buffers of one parse; takes the samples of the pump.
class CEnergyReader final : public CSamplePump::Sink {
public:
    // None of the three allocations throws; a failed one leaves its pointer null. IsReady must
    // therefore be asked before any sample is fed in, since AddFrames and ProcessWindow use the
    // buffers unchecked.
    CEnergyReader(std::vector<EnergyRecord>& records, uint32_t samplesPerSec, int32_t channels, int64_t start)
        : m_records(records), m_rate(samplesPerSec), m_channels(channels), m_start(start) {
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
    // The buffers are owned through raw pointers, so a copy would free them twice.
    CEnergyReader(const CEnergyReader&) = delete;
    CEnergyReader& operator=(const CEnergyReader&) = delete;

    // Sample times are relative to the seek position; progress runs to `endRel`.
    void SetRegionEnd(int64_t endRel) { m_endRel = endRel; }

    bool Consume(const uint8_t* data, int32_t length, int64_t sampleStart, int64_t) override {
        // The division drops an incomplete frame at the end: 10 bytes of stereo give 2 frames. It
        // relies on ParseSource having refused a format with zero channels.
        const int32_t frames = length / (m_channels * kBytesPerChannel);
        // Adding the seek position turns the relative sample time into one that is absolute in the
        // source.
        if (frames > 0 && data) AddFrames(data, frames, sampleStart + m_start);
        return true;
    }

    // Percent of the way from the first sample's start to the region's end.
    int32_t ProgressPosition(int64_t sampleStart) override {
        // The first sample sets the origin, so progress starts at 0 even if that sample begins
        // some way after the seek position.
        if (m_firstStart) {
            m_t0 = sampleStart;
            m_firstStart = false;
            return 0;
        }
        return Percentage(sampleStart, m_t0, m_endRel);
    }

    void ReportProgress(IProgressCallback* progress, int32_t percentage, int64_t) override {
        progress->OnProgress(percentage, kPercent, percentage / static_cast<double>(kPercent), 0.0, 0.0);
    }

    bool IsReady() const { return m_collection && m_transform && m_window; }

private:
    // Takes every fourth frame of the sample (first two channels, mono
    // repeated) into the collection buffer; a full buffer gives a record.
    void AddFrames(const uint8_t* data, int32_t frames, int64_t sampleTime) {
        const int32_t frameBytes = m_channels * kBytesPerChannel;
        // With mono the offset is 0, so left and right read the same value; channels after the
        // second are ignored.
        const int32_t rightOffset = m_channels > 1 ? kBytesPerChannel : 0;
        // Keeps the one-in-four pattern unbroken across samples of any length. E.g. after 1001
        // frames the remainder is 1, so i starts at 3, which is frame 1004 of the stream.
        int32_t i = static_cast<int32_t>((kDecimation - m_frameCounter % kDecimation) % kDecimation);
        for (; i < frames; i += kDecimation) {
            const uint8_t* frame = data + static_cast<size_t>(i) * frameBytes;
            int16_t left = 0;
            int16_t right = 0;
            // Copied bytewise because the sample data need not be aligned for int16_t.
            std::memcpy(&left, frame, sizeof left);
            std::memcpy(&right, frame + rightOffset, sizeof right);
            // The two channels travel as the real and imaginary part of one complex signal, so a
            // single transform covers both. The division brings them into the range from -1 to
            // just below 1.
            m_collection[m_collected].re = static_cast<float>(left / kSampleScale);
            m_collection[m_collected].im = static_cast<float>(right / kSampleScale);
            // The index i names the frame that completed the window; ProcessWindow derives the
            // record's time from it and resets m_collected, which keeps the next write inside the
            // buffer.
            if (++m_collected == CFft::kSize) ProcessWindow(sampleTime, i);
        }
        m_frameCounter += frames;
    }

    void ProcessWindow(int64_t sampleTime, int32_t frameIndex) {
        // The weighted copy goes to a second buffer, because the transform works in place and the
        // collected frames are needed again, unweighted, by the next window.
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
        // The offset is negative when the completing frame comes early in its sample, which places
        // the record before that sample's start. Multiplying in 64 bits before dividing keeps the
        // precision: at 44100 Hz, frame 4092 gives 1020 * 10000000 / 44100 = 231292 units.
        const int64_t time = sampleTime + (static_cast<int64_t>(frameIndex - kRecordOffset) * kHnsPerSecond) /
                                              static_cast<int64_t>(m_rate);
        m_records.push_back({time, energy, 0.0});
        // Slides the window: the newest 768 frames move to the front, so another 256 complete the
        // next record. Source and target overlap, which memmove allows and memcpy does not.
        std::memmove(m_collection, m_collection + kHop, sizeof(FftComplex) * (CFft::kSize - kHop));
        m_collected = CFft::kSize - kHop;
    }

    // The container's own vector, so the records made before a user break remain there.
    std::vector<EnergyRecord>& m_records;
    uint32_t m_rate;
    int32_t m_channels;
    int64_t m_start;
    int64_t m_endRel = 0;
    bool m_firstStart = true;
    int64_t m_t0 = 0;
    CFft m_fft;
    FftComplex* m_collection = nullptr;
    FftComplex* m_transform = nullptr;
    float* m_window = nullptr;
    // Frames now in m_collection; below CFft::kSize between calls.
    int32_t m_collected = 0;
    // Input frames seen over all samples, including those not kept; it fixes the decimation phase
    // in AddFrames.
    int64_t m_frameCounter = 0;
};

// The graph's last source filter of ours, its reference and the
// enumerator's handed to `cleaner`; null, with a debugger message, when
// there is none.
VornCom::IBaseFilter* FindSourceFilter(VornCom::IGraphBuilder* graph, CAutoCleaner& cleaner) {
    using namespace VornCom;
    IEnumFilters* filters = nullptr;
    if (graph->EnumFilters(&filters) != kSOk || !filters) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get filter enumerator \n"));
        return nullptr;
    }
    if (!cleaner.AddObjectOrRelease(filters)) return nullptr;
    IBaseFilter* sourceFilter = nullptr;
    for (;;) {
        IBaseFilter* filter = nullptr;
        uint32_t fetched = 0;
        if (filters->Next(1, &filter, &fetched) != kSOk || !filter) break;
        CLSID classId;
        std::memset(&classId, 0, sizeof classId);
        if (filter->GetClassID(&classId) == kSOk && classId == CLSID_VornSourceFilter) {
            VornPlatform::DebugOutput(VORN_TEXT("found brel source filter \n"));
            // A later match replaces an earlier one, whose reference has to be given back first.
            if (sourceFilter) sourceFilter->Release();
            sourceFilter = filter;
        } else {
            filter->Release();
        }
    }
    if (!sourceFilter) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot find brel source filter \n"));
        return nullptr;
    }
    // From here the cleaner owns the reference; the returned pointer is borrowed and must not be
    // released by the caller.
    if (!cleaner.AddObjectOrRelease(sourceFilter)) return nullptr;
    return sourceFilter;
}

// Disconnects the source filter's first pin, moves the filter's end time to
// `end` and connects the pin again; every reference goes to `cleaner`.
bool ReconnectWithEndTime(VornCom::IGraphBuilder* graph, VornCom::IBaseFilter* sourceFilter, int64_t end,
                          CAutoCleaner& cleaner) {
    using namespace VornCom;
    IEnumPins* pins = nullptr;
    if (sourceFilter->EnumPins(&pins) != kSOk || !pins) return false;
    if (!cleaner.AddObjectOrRelease(pins)) return false;
    IPin* pin = nullptr;
    uint32_t fetched = 0;
    if (pins->Next(1, &pin, &fetched) != kSOk || !pin) return false;
    if (!cleaner.AddObjectOrRelease(pin)) return false;
    IPin* downstream = nullptr;
    // The peer has to be fetched while the pins are still connected, as it is needed for
    // connecting them again.
    if (pin->ConnectedTo(&downstream) != kSOk || !downstream) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get connected filter \n"));
        return false;
    }
    if (!cleaner.AddObjectOrRelease(downstream)) return false;
    ISourceEndTime* endTime = nullptr;
    if (sourceFilter->QueryInterface(IID_ISourceEndTime, reinterpret_cast<void**>(&endTime)) != kSOk || !endTime) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get interface \n"));
        return false;
    }
    if (!cleaner.AddObjectOrRelease(endTime)) return false;
    // All interfaces are gathered before this point, so a missing one returns with the graph still
    // connected.
    if (graph->Disconnect(pin) != kSOk) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot disconnect pins \n"));
        return false;
    }
    if (endTime->SetEndTime(end) != kSOk) return false;
    if (graph->Connect(pin, downstream) != kSOk) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot connect pins.. \n"));
        return false;
    }
    return true;
}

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
    // Only this extra reference is dropped; m_tool keeps its own on the manager and keeps the
    // library loaded.
    manager->Release();
    CAutoCleaner cleaner;
    // The cleaner takes the source before openError is looked at, so a source stored along with an
    // error is released too.
    if (!cleaner.AddObject(opened)) {
        opened->Release();
        if (openError) return openError;
        return MakeError(ErrNoResource, kContainerSource, VORN_TEXT("cannot open source"));
    }
    if (openError) return openError;
    if (!opened) return MakeError(ErrExternalFailure, kContainerSource, VORN_TEXT("cannot open source"));

    // The duration is overwritten before the range is checked, so it describes the newly opened
    // source even if the parse then fails, while the records are still those of an earlier one.
    m_duration = opened->GetDuration();
    // The result is not needed: the duration is read again, and if the source did not grow, the
    // end is cut below. E.g. for a duration of 100 s and an end of 120 s, reading stops at 100 s
    // unless the extension worked.
    if (end > m_duration) {
        ExtendSource(opened, end);
        m_duration = opened->GetDuration();
    }
    if (start < 0) return ExtractorError(VORN_TEXT("invalid starttime"));
    if (end <= 0 || end > m_duration) end = m_duration;
    // Compared after the end is settled, so a start at or past the duration is refused here as
    // well.
    if (end <= start) return ExtractorError(VORN_TEXT("invalid start/end time"));
    // The reader takes the bytes directly as 16-bit samples, so compressed data would be
    // meaningless to it.
    if (opened->IsUncompressed() == 0) return ExtractorError(VORN_TEXT("uncompressed data needed"));
    const VornCom::AM_MEDIA_TYPE* mediaType = opened->GetMediaType();
    if (!mediaType) return ExtractorError(VORN_TEXT("cannot get media type"));
    if (mediaType->majorType != VornCom::MEDIATYPE_Audio) return ExtractorError(VORN_TEXT("invalid media type"));
    if (IZulError* formatError = opened->GetWaveFormat(&m_waveFormat, sizeof m_waveFormat)) return formatError;
    // Frames are counted in channels and record times in samples per second.
    if (m_waveFormat.channels == 0 || m_waveFormat.samplesPerSec == 0 || !WithinBounds(m_waveFormat)) {
        return ExtractorError(VORN_TEXT("invalid wave format"));
    }
    // Must come before reading: the samples' times count from this position, and the reader adds
    // `start` back to them.
    if (IZulError* seekError = opened->Seek(start)) return seekError;
    return ReadSource(opened, start, end, progress);
}

IZulError* CAudioDataContainer::ReadSource(IConvertSource* source, int64_t start, int64_t end,
                                           IProgressCallback* progress) {
    CEnergyReader reader(m_records, m_waveFormat.samplesPerSec, m_waveFormat.channels, start);
    if (!reader.IsReady()) {
        source->Stop();
        return nullptr;
    }
    // The reader refers to this same vector, which stays in place when it is emptied.
    m_records.clear();
    const int64_t endRel = end - start;
    reader.SetRegionEnd(endRel);
    CSamplePump pump(PumpSettings(), source, progress);
    // The pump and the reader get the same relative end, one to know where to stop and the other
    // to scale the progress.
    return pump.Run(endRel, reader);
}

bool CAudioDataContainer::ExtendSource(IConvertSource* source, int64_t end) {
    using namespace VornCom;
    CAutoCleaner cleaner;
    IGraphBuilder* graph = nullptr;
    if (source->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&graph)) != kSOk || !graph) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot get interface \n"));
        return false;
    }
    if (!cleaner.AddObjectOrRelease(graph)) return false;
    IBaseFilter* sourceFilter = FindSourceFilter(graph, cleaner);
    if (!sourceFilter) return false;
    if (!ReconnectWithEndTime(graph, sourceFilter, end, cleaner)) return false;
    IMediaSeeking* seeking = nullptr;
    if (graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)) != kSOk || !seeking) {
        VornPlatform::DebugOutput(VORN_TEXT("cannot find seek interface.. \n"));
        return false;
    }
    // The interface is only asked for to see that the reconnected graph still offers seeking. A
    // false from this step comes after the end time has already been moved.
    seeking->Release();
    return true;
}

}  // namespace VornMultiZodivEruverter
