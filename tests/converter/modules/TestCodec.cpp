// A media conversion library for tests. One source file, built once per
// variant: VORN_CODEC_VARIANT selects the behaviour of its exports, and each
// variant's export list (version script or .def file) says which exports it
// has at all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/TestCodec.h"
#include "VornConvert.h"
#include "VornDirectShow.h"

#if defined(_WIN32)
// C linkage keeps the exported names undecorated, so they can be looked up by their plain text.
// Elsewhere the attribute also keeps them visible when the build hides symbols by default.
#define VORN_CODEC_EXPORT extern "C"
#else
#define VORN_CODEC_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

using namespace VornCom;
using namespace VornMultiZodivEruverter;
using namespace VornTestCodec;

// The numbers are the values that the build passes in VORN_CODEC_VARIANT, and they also index
// kVariantNames. A new variant needs its name at the same position there.
enum class Variant {
    Pcm = 0,
    Version278 = 1,
    NoVersion = 2,  // GetInterfaceVersion not exported
    NoCreate = 3,   // CreateObject not exported
    CreateFails = 4,
    CreateFailsButStores = 5,
    NoEx5 = 6,
};
constexpr Variant kVariant = static_cast<Variant>(VORN_CODEC_VARIANT);
const char* const kVariantNames[] = {"pcm", "version278", "noversion", "nocreate", "createfails", "createstores",
                                     "noex5"};

constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
// Times at the interface count units of 100 nanoseconds, so 25000000 stands for 2.5 seconds.
constexpr int64_t kHnsPerSecond = 10000000;
constexpr CLSID kDecoderFilterClass = {0x1F0C9B27, 0x61A4, 0x4C3E, {0x9D, 0x12, 0x5B, 0x33, 0x0A, 0x7E, 0x44, 0x91}};

ObserverFn g_observer = nullptr;
void* g_observerContext = nullptr;

void Notify(const char* event) {
    if (g_observer) g_observer(g_observerContext, event);
}

// A static object's destructor runs when the library is unloaded, or at process exit if it is
// still loaded. The observer pointers it reads are plain data without a destructor, so they still
// hold their values then.
struct UnloadNotifier {
    ~UnloadNotifier() { Notify("unloaded"); }
} g_unloadNotifier;

// Stands in when a description brings no Observations, so the objects can update their counters
// without testing for null.
Observations g_unobserved;

// Reference counting and the count of live objects.
template <class Base>
class Counted : public Base {
public:
    // A new object starts with the one reference that belongs to its creator. Code that passes a
    // new object straight to a caller must therefore not add another.
    explicit Counted(Observations* observations) : m_observations(observations) { ++m_observations->liveObjects; }
    virtual ~Counted() { --m_observations->liveObjects; }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    // The count is copied first because m_refs no longer exists after the delete. The virtual
    // destructor makes this delete run the derived class's cleanup too.
    uint32_t VORN_STDCALL Release() override {
        const uint32_t count = --m_refs;
        if (count == 0) delete this;
        return count;
    }

protected:
    Observations* m_observations;
    uint32_t m_refs = 1;
};

// Stores the address exactly as typed by T. A class with several interface bases must cast to the
// requested one before the call, or the caller would get the address of a different subobject.
template <class T>
HResult Hand(T* object, void** out) {
    object->AddRef();
    *out = object;
    return kSOk;
}

// Errors are not reference counted: a single Release destroys them, and the private destructor
// rules out objects on the stack. The source text is kept as a pointer, so it has to be a literal
// or something else that outlives the error.
class CodecError final : public IZulError {
public:
    CodecError(const VornChar* source, Observations* observations) : m_source(source), m_observations(observations) {
        ++m_observations->liveObjects;
    }
    int32_t GetCode() override { return 14; }
    const VornChar* GetSource() override { return m_source; }
    const VornChar* GetMessage() override { return VORN_TEXT("test codec failure"); }
    IZulError* GetInnerError() override { return nullptr; }
    void Release() override { delete this; }

private:
    ~CodecError() override { --m_observations->liveObjects; }
    const VornChar* m_source;
    Observations* m_observations;
};

class Sample final : public Counted<IConvertSample> {
public:
    Sample(Observations* observations, int64_t start, int64_t end, std::vector<int16_t>&& data, uint32_t faults)
        : Counted(observations), m_start(start), m_end(end), m_data(std::move(data)), m_faults(faults) {}
    HResult VORN_STDCALL QueryInterface(const IID&, void**) override { return kENoInterface; }
    IZulError* GetTime(int64_t* start, int64_t* end) override {
        if (m_faults & kFailSampleTime) return new CodecError(VORN_TEXT("TestCodec::GetTime"), m_observations);
        if (start) *start = m_start;
        if (end) *end = m_end;
        return nullptr;
    }
    IZulError* GetData(uint8_t** data, int32_t* length) override {
        if (m_faults & kFailSampleData) return new CodecError(VORN_TEXT("TestCodec::GetData"), m_observations);
        // The pointer leads into the sample's own storage and is good until the sample is
        // destroyed. The length is in bytes: 480 stereo frames are 960 values, or 1920 bytes.
        if (data) *data = reinterpret_cast<uint8_t*>(m_data.data());
        if (length) *length = static_cast<int32_t>(m_data.size() * sizeof(int16_t));
        return nullptr;
    }

private:
    int64_t m_start;
    int64_t m_end;
    std::vector<int16_t> m_data;
    uint32_t m_faults;
};

class Source;

// One end of a connection between two filters. The link is stored on the output pin alone, so the
// two pins do not keep each other alive in a cycle, and asking the decoder's pin for its peer
// fails.
class Pin final : public Counted<IPin> {
public:
    explicit Pin(Observations* observations) : Counted(observations) {}
    ~Pin() override { Disconnect(); }
    HResult VORN_STDCALL QueryInterface(const IID& iid, void** out) override {
        if (!out) return kEInvalidArg;
        if (iid == IID_IUnknown || iid == IID_IPin) return Hand(this, out);
        return kENoInterface;
    }
    void Attach(IPin* peer) {
        // The old peer is released before the new one is referenced. Attaching the same pin again
        // thus relies on another reference to keep it alive, here the one its filter holds.
        Disconnect();
        peer->AddRef();
        m_peer = peer;
    }
    HResult VORN_STDCALL Connect(IPin*, const AM_MEDIA_TYPE*) override { return kENotImpl; }
    HResult VORN_STDCALL ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return kENotImpl; }
    HResult VORN_STDCALL Disconnect() override {
        if (!m_peer) return 1;  // S_FALSE
        m_peer->Release();
        m_peer = nullptr;
        return kSOk;
    }
    HResult VORN_STDCALL ConnectedTo(IPin** pin) override {
        if (!pin) return kEInvalidArg;
        *pin = nullptr;
        // The fault flag makes a connected pin look unconnected to this query, while Disconnect
        // still works on the stored peer.
        if (!m_peer || failConnectedTo) return kEFail;
        return Hand(m_peer, reinterpret_cast<void**>(pin));
    }
    HResult VORN_STDCALL ConnectionMediaType(AM_MEDIA_TYPE*) override { return kENotImpl; }
    HResult VORN_STDCALL QueryPinInfo(PIN_INFO*) override { return kENotImpl; }
    HResult VORN_STDCALL QueryDirection(PIN_DIRECTION*) override { return kENotImpl; }
    HResult VORN_STDCALL QueryId(VornChar**) override { return kENotImpl; }
    HResult VORN_STDCALL QueryAccept(const AM_MEDIA_TYPE*) override { return kENotImpl; }
    HResult VORN_STDCALL EnumMediaTypes(IEnumMediaTypes**) override { return kENotImpl; }
    HResult VORN_STDCALL QueryInternalConnections(IPin**, uint32_t*) override { return kENotImpl; }
    HResult VORN_STDCALL EndOfStream() override { return kENotImpl; }
    HResult VORN_STDCALL BeginFlush() override { return kENotImpl; }
    HResult VORN_STDCALL EndFlush() override { return kENotImpl; }
    HResult VORN_STDCALL NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return kENotImpl; }

    bool IsConnected() const { return m_peer != nullptr; }
    bool failConnectedTo = false;

private:
    IPin* m_peer = nullptr;  // one reference, held by the output side only
};

// Walks a copy of the list taken at creation and holds a reference to each item for its whole
// life, so the items stay valid even if the graph or filter that made it is released first.
template <class Interface, class Item>
class Enumerator final : public Counted<Interface> {
public:
    Enumerator(Observations* observations, std::vector<Item*> items) : Counted<Interface>(observations), m_items(items) {
        for (Item* item : m_items) item->AddRef();
    }
    ~Enumerator() override {
        for (Item* item : m_items) item->Release();
    }
    HResult VORN_STDCALL QueryInterface(const IID&, void**) override { return kENoInterface; }
    // Each item handed out carries its own reference, which the caller has to release. Asking for
    // 3 when 2 are left stores 2, sets fetched to 2 and returns 1, the success code for a short
    // answer.
    HResult VORN_STDCALL Next(uint32_t count, Item** items, uint32_t* fetched) override {
        uint32_t done = 0;
        for (; done < count && m_next < m_items.size(); ++done, ++m_next) {
            m_items[m_next]->AddRef();
            items[done] = m_items[m_next];
        }
        if (fetched) *fetched = done;
        return done == count ? kSOk : 1;
    }
    HResult VORN_STDCALL Skip(uint32_t count) override {
        // The position may run past the end without an error; the next call to Next then hands out
        // nothing.
        m_next += count;
        return kSOk;
    }
    HResult VORN_STDCALL Reset() override {
        m_next = 0;
        return kSOk;
    }
    HResult VORN_STDCALL Clone(Interface**) override { return kENotImpl; }

private:
    std::vector<Item*> m_items;
    size_t m_next = 0;
};

// A filter with one pin; the library's source filter also moves the end time.
class Filter final : public Counted<IBaseFilter>, public ISourceEndTime {
public:
    // The filter owns its pin through the pin's first reference. The source is a plain back
    // pointer without a reference, because the source owns the graph that owns this filter and a
    // counted pointer would close a cycle.
    Filter(Observations* observations, const CLSID& classId, Source* source, uint32_t faults)
        : Counted(observations), m_classId(classId), m_source(source), m_faults(faults), m_pin(new Pin(observations)) {}
    ~Filter() override { m_pin->Release(); }

    HResult VORN_STDCALL QueryInterface(const IID& iid, void** out) override {
        if (!out) return kEInvalidArg;
        // The filter has two interface bases at different addresses, so each answer is cast to the
        // base that was asked for.
        if (iid == IID_IUnknown || iid == IID_IBaseFilter) return Hand(static_cast<IBaseFilter*>(this), out);
        if (iid == IID_ISourceEndTime && m_source && !(m_faults & kNoEndTimeInterface)) {
            return Hand(static_cast<ISourceEndTime*>(this), out);
        }
        return kENoInterface;
    }
    // One override serves both bases, so references taken through either interface go to the same
    // count.
    uint32_t VORN_STDCALL AddRef() override { return Counted::AddRef(); }
    uint32_t VORN_STDCALL Release() override { return Counted::Release(); }

    HResult VORN_STDCALL GetClassID(CLSID* classId) override {
        *classId = m_classId;
        return kSOk;
    }
    HResult VORN_STDCALL Stop() override { return kENotImpl; }
    HResult VORN_STDCALL Pause() override { return kENotImpl; }
    HResult VORN_STDCALL Run(REFERENCE_TIME) override { return kENotImpl; }
    HResult VORN_STDCALL GetState(uint32_t, FILTER_STATE*) override { return kENotImpl; }
    HResult VORN_STDCALL SetSyncSource(IReferenceClock*) override { return kENotImpl; }
    HResult VORN_STDCALL GetSyncSource(IReferenceClock**) override { return kENotImpl; }
    // The enumerator's first reference passes to the caller. On the simulated failure the output
    // pointer is left as it was.
    HResult VORN_STDCALL EnumPins(IEnumPins** enumerator) override {
        if (m_faults & kFailEnumPins) return kEFail;
        *enumerator = new Enumerator<IEnumPins, IPin>(m_observations, {m_pin});
        return kSOk;
    }
    HResult VORN_STDCALL FindPin(const VornChar*, IPin**) override { return kENotImpl; }
    HResult VORN_STDCALL QueryFilterInfo(FILTER_INFO*) override { return kENotImpl; }
    HResult VORN_STDCALL JoinFilterGraph(IFilterGraph*, const VornChar*) override { return kENotImpl; }
    HResult VORN_STDCALL QueryVendorInfo(VornChar**) override { return kENotImpl; }

    // Defined after Source, because the call needs the complete class.
    HResult VORN_STDCALL SetEndTime(int64_t endTime) override;

    Pin* OutputPin() const { return m_pin; }

private:
    CLSID m_classId;
    Source* m_source;  // null for other filters
    uint32_t m_faults;
    Pin* m_pin;
};

// Exists so that a query for the seeking interface can succeed; its seeking methods all answer
// that they are not implemented.
class Seeking final : public Counted<IMediaSeeking> {
public:
    using Counted::Counted;
    HResult VORN_STDCALL QueryInterface(const IID&, void**) override { return kENoInterface; }
    HResult VORN_STDCALL GetCapabilities(uint32_t*) override { return kENotImpl; }
    HResult VORN_STDCALL CheckCapabilities(uint32_t*) override { return kENotImpl; }
    HResult VORN_STDCALL IsFormatSupported(const GUID*) override { return kENotImpl; }
    HResult VORN_STDCALL QueryPreferredFormat(GUID*) override { return kENotImpl; }
    HResult VORN_STDCALL GetTimeFormat(GUID*) override { return kENotImpl; }
    HResult VORN_STDCALL IsUsingTimeFormat(const GUID*) override { return kENotImpl; }
    HResult VORN_STDCALL SetTimeFormat(const GUID*) override { return kENotImpl; }
    HResult VORN_STDCALL GetDuration(int64_t*) override { return kENotImpl; }
    HResult VORN_STDCALL GetStopPosition(int64_t*) override { return kENotImpl; }
    HResult VORN_STDCALL GetCurrentPosition(int64_t*) override { return kENotImpl; }
    HResult VORN_STDCALL ConvertTimeFormat(int64_t*, const GUID*, int64_t, const GUID*) override { return kENotImpl; }
    HResult VORN_STDCALL SetPositions(int64_t*, uint32_t, int64_t*, uint32_t) override { return kENotImpl; }
    HResult VORN_STDCALL GetPositions(int64_t*, int64_t*) override { return kENotImpl; }
    HResult VORN_STDCALL GetAvailable(int64_t*, int64_t*) override { return kENotImpl; }
    HResult VORN_STDCALL SetRate(double) override { return kENotImpl; }
    HResult VORN_STDCALL GetRate(double*) override { return kENotImpl; }
    HResult VORN_STDCALL GetPreroll(int64_t*) override { return kENotImpl; }
};

// A decoder filter downstream of the library's source filter.
class Graph final : public Counted<IGraphBuilder> {
public:
    Graph(Observations* observations, Source* source, uint32_t faults)
        : Counted(observations), m_faults(faults),
          m_decoder(new Filter(observations, kDecoderFilterClass, nullptr, faults)),
          m_sourceFilter(new Filter(observations, CLSID_VornSourceFilter, source, faults)) {
        m_sourceFilter->OutputPin()->Attach(m_decoder->OutputPin());
        if (m_faults & kFailConnectedTo) m_sourceFilter->OutputPin()->failConnectedTo = true;
    }
    // Destroying the source filter's pin gives back its reference to the decoder's pin. A pin or
    // filter that a caller still holds survives the graph until that caller releases it.
    ~Graph() override {
        m_sourceFilter->Release();
        m_decoder->Release();
    }

    HResult VORN_STDCALL QueryInterface(const IID& iid, void** out) override {
        if (!out) return kEInvalidArg;
        if (iid == IID_IUnknown || iid == IID_IFilterGraph || iid == IID_IGraphBuilder) return Hand(this, out);
        // Each query makes a new object whose first reference goes straight to the caller. Passing
        // it through Hand would add a second reference that nobody releases.
        if (iid == IID_IMediaSeeking && !(m_faults & kNoMediaSeeking)) {
            *out = static_cast<IMediaSeeking*>(new Seeking(m_observations));
            return kSOk;
        }
        return kENoInterface;
    }
    HResult VORN_STDCALL AddFilter(IBaseFilter*, const VornChar*) override { return kENotImpl; }
    HResult VORN_STDCALL RemoveFilter(IBaseFilter*) override { return kENotImpl; }
    HResult VORN_STDCALL EnumFilters(IEnumFilters** enumerator) override {
        if (m_faults & kFailEnumFilters) return kEFail;
        // The decoder comes first, so a client that takes the first filter for the source gets the
        // wrong one. With kNoSourceFilter the decoder is the whole list.
        std::vector<IBaseFilter*> filters{m_decoder};
        if (!(m_faults & kNoSourceFilter)) filters.push_back(m_sourceFilter);
        *enumerator = new Enumerator<IEnumFilters, IBaseFilter>(m_observations, filters);
        return kSOk;
    }
    HResult VORN_STDCALL FindFilterByName(const VornChar*, IBaseFilter**) override { return kENotImpl; }
    HResult VORN_STDCALL ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return kENotImpl; }
    HResult VORN_STDCALL Reconnect(IPin*) override { return kENotImpl; }
    HResult VORN_STDCALL Disconnect(IPin* pin) override {
        // Accepts just the source filter's pin, the side that stores the link. Disconnecting it a
        // second time is no failure: the pin then returns 1.
        if ((m_faults & kFailDisconnect) || pin != m_sourceFilter->OutputPin()) return kEFail;
        return m_sourceFilter->OutputPin()->Disconnect();
    }
    HResult VORN_STDCALL SetDefaultSyncSource() override { return kENotImpl; }
    HResult VORN_STDCALL Connect(IPin* output, IPin* input) override {
        // Counted ahead of the checks, so refused attempts show up in the observations as well.
        // The sole pair accepted is the one joined in the constructor, in the order output, input.
        ++m_observations->connectCalls;
        if ((m_faults & kFailConnect) || output != m_sourceFilter->OutputPin() || input != m_decoder->OutputPin()) {
            return kEFail;
        }
        m_sourceFilter->OutputPin()->Attach(input);
        return kSOk;
    }
    HResult VORN_STDCALL Render(IPin*) override { return kENotImpl; }
    HResult VORN_STDCALL RenderFile(const VornChar*, const VornChar*) override { return kENotImpl; }
    HResult VORN_STDCALL AddSourceFilter(const VornChar*, const VornChar*, IBaseFilter**) override { return kENotImpl; }
    HResult VORN_STDCALL SetLogFile(uintptr_t) override { return kENotImpl; }
    HResult VORN_STDCALL Abort() override { return kENotImpl; }
    HResult VORN_STDCALL ShouldOperationContinue() override { return kENotImpl; }

private:
    uint32_t m_faults;
    Filter* m_decoder;
    Filter* m_sourceFilter;
};

// Generates audio from a description instead of decoding a file. It keeps two lengths:
// m_contentFrames is fixed by the signal, while m_endFrames is where delivery stops and can be
// moved through the source filter of its graph.
class Source final : public Counted<IConvertSource> {
public:
    Source(const SourceDescription& description, Observations* observations)
        : Counted(observations), m_description(description), m_signal(description) {
        m_contentFrames = m_signal.Frames();
        const double reported = description.reportedSeconds > 0.0 ? description.reportedSeconds : 0.0;
        // A reported length can shorten the stream but not lengthen it. At 44100 Hz, 10 seconds of
        // content reported as 2.5 end at frame 110250 instead of 441000, and MoveEnd can later
        // bring the rest back.
        m_endFrames = reported > 0.0 ? std::min(m_contentFrames, static_cast<int64_t>(reported * description.sampleRate))
                                     : m_contentFrames;
        std::memset(&m_mediaType, 0, sizeof m_mediaType);
        m_mediaType.majorType = (description.faults & kVideoMediaType) ? MEDIATYPE_Video : MEDIATYPE_Audio;
    }
    ~Source() override {
        if (m_graph) m_graph->Release();
    }

    HResult VORN_STDCALL QueryInterface(const IID& iid, void** out) override {
        if (!out) return kEInvalidArg;
        if (iid == IID_IUnknown) return Hand(this, out);
        if (iid == IID_IGraphBuilder && !(m_description.faults & kNoGraph)) {
            // Built on the first query and kept, so later queries get the same graph with its
            // current connections. The source keeps the first reference and Hand adds the
            // caller's. The graph's filter points back without a reference, so the source must be
            // alive when an end time is set.
            if (!m_graph) m_graph = new Graph(m_observations, this, m_description.faults);
            return Hand(m_graph, out);
        }
        return kENoInterface;
    }

    // The result points into the source and needs no release; it lasts as long as the source does.
    const AM_MEDIA_TYPE* GetMediaType() override {
        return (m_description.faults & kNoMediaType) ? nullptr : &m_mediaType;
    }
    IZulError* GetWaveFormat(void* destination, int32_t size) override {
        if (m_description.faults & kFailWaveFormat) {
            return new CodecError(VORN_TEXT("TestCodec::GetWaveFormat"), m_observations);
        }
        WAVEFORMATEX format;
        const uint16_t channels = (m_description.faults & kZeroChannels) ? 0 : m_description.channels;
        format.formatTag = 1;
        format.channels = channels;
        format.samplesPerSec = m_description.sampleRate;
        // Two bytes for each 16-bit value: 44100 Hz stereo gives 176400 bytes per second and a
        // block of 4 bytes. With kZeroChannels both products become 0.
        format.avgBytesPerSec = m_description.sampleRate * channels * 2;
        format.blockAlign = static_cast<uint16_t>(channels * 2);
        format.bitsPerSample = 16;
        format.extraSize = 0;
        // Copies no more than the destination's stated size, so a caller with a shorter structure
        // receives just the leading fields.
        std::memcpy(destination, &format, std::min<size_t>(sizeof format, static_cast<size_t>(size)));
        return nullptr;
    }
    IZulError* Seek(int64_t start) override {
        ++m_observations->seekCalls;
        // Recorded before the simulated failure, so a test can see the requested position even
        // when the seek is refused.
        m_observations->seekPosition = start;
        if (m_description.faults & kFailSeek) return new CodecError(VORN_TEXT("TestCodec::Seek"), m_observations);
        // The division drops fractions of a frame: 15000000 units at 44100 Hz become frame 66150.
        // A lead-in of 100 frames then starts delivery at 66050, ahead of the requested position,
        // and for a seek to 0 the next frame is negative.
        m_seekFrame = start * m_description.sampleRate / kHnsPerSecond;
        m_nextFrame = m_seekFrame - m_description.leadInFrames;
        return nullptr;
    }
    void Stop() override { ++m_observations->stopCalls; }
    // Returns null at the end of the stream. The last sample is cut to what remains: with 1024
    // frames per sample and an end at 2500, the samples hold 1024, 1024 and 452 frames. The caller
    // owns each sample's first reference.
    IConvertSample* GetNextSample() override {
        if (m_nextFrame >= m_endFrames) return nullptr;
        const int64_t first = m_nextFrame;
        const int64_t count = std::min<int64_t>(m_description.framesPerSample, m_endFrames - first);
        m_nextFrame += count;
        const int channels = m_description.channels;
        std::vector<int16_t> data(static_cast<size_t>(count * channels));
        for (int64_t i = 0; i < count; ++i) {
            for (int c = 0; c < channels; ++c) data[i * channels + c] = m_signal.ValueAt(first + i, c);
        }
        // The comparison uses the count before the increment, so failingSample is zero-based. The
        // count lives in the Observations and is not reset by Seek, so it runs on across seeks and
        // across sources that share them.
        const uint32_t faults =
            m_observations->samplesDelivered++ == m_description.failingSample ? m_description.faults : 0;
        const int64_t rate = m_description.sampleRate;
        // Times are relative to the seek frame, so lead-in samples start below zero. Both ends
        // come from frame numbers and not from summed durations, so rounding does not build up: at
        // 44100 Hz, 1024 frames from 0 end at 232199, exactly where the next sample starts.
        return new Sample(m_observations, (first - m_seekFrame) * kHnsPerSecond / rate,
                          (first + count - m_seekFrame) * kHnsPerSecond / rate, std::move(data), faults);
    }
    // Follows the current end, so the answer changes after MoveEnd.
    int64_t GetDuration() override { return m_endFrames * kHnsPerSecond / m_description.sampleRate; }
    int32_t IsUncompressed() override { return (m_description.faults & kCompressed) ? 0 : 1; }

    HResult MoveEnd(int64_t endTime) {
        // Noted before the failure check, so a test sees the requested time even when the move is
        // refused.
        m_observations->endTimeSet = endTime;
        if (m_description.faults & kFailSetEndTime) return kEFail;
        // Limited by the content and not by the previous end, so the end can move in both
        // directions.
        m_endFrames = std::min(m_contentFrames, endTime * m_description.sampleRate / kHnsPerSecond);
        return kSOk;
    }

private:
    SourceDescription m_description;
    SignalGenerator m_signal;
    AM_MEDIA_TYPE m_mediaType;
    Graph* m_graph = nullptr;
    int64_t m_contentFrames;
    int64_t m_endFrames;
    int64_t m_seekFrame = 0;
    int64_t m_nextFrame = 0;
};

// m_source is not null here, because QueryInterface gives out this interface just for a filter
// that has a source.
HResult VORN_STDCALL Filter::SetEndTime(int64_t endTime) { return m_source->MoveEnd(endTime); }

class Manager final : public IConvertManagerEx5 {
public:
    HResult VORN_STDCALL QueryInterface(const IID& iid, void** out) override {
        if (!out) return kEInvalidArg;
        // In the NoEx5 variant the class still implements the extended interface but denies it, so
        // a client has to manage with the basic one.
        if (iid == IID_IUnknown || (iid == IID_IConvertManagerEx5 && kVariant != Variant::NoEx5)) {
            return Hand(this, out);
        }
        return kENoInterface;
    }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override {
        const uint32_t count = --m_refs;
        if (count == 0) {
            // Sent while the library is still loaded. A tool that releases its manager before
            // unloading therefore yields this event first and "unloaded" second.
            Notify("manager released");
            delete this;
        }
        return count;
    }
    // The sink is called at once and not stored, so no reference to it is taken.
    void SetMessageSink(IMessageSink* sink) override {
        if (sink) sink->OnMessage(VORN_TEXT("manager ready"));
    }
    IZulError* OpenSource(const void* source, uint32_t option, IConvertSource** out, int32_t) override {
        const auto* description = static_cast<const SourceDescription*>(source);
        // The source argument has to point to a SourceDescription, and its size field guards
        // against one built with a different layout. The error is counted in g_unobserved, since
        // the description's own Observations cannot be relied on at this point.
        if (!description || description->size != sizeof(SourceDescription) || !out) {
            return new CodecError(VORN_TEXT("TestCodec::OpenSource"), &g_unobserved);
        }
        Observations* observations = description->observations ? description->observations : &g_unobserved;
        // Opens that fail through a fault below are counted too, and their option is recorded.
        ++observations->sourcesOpened;
        observations->option = option;
        if (description->faults & kFailOpen) return new CodecError(VORN_TEXT("TestCodec::OpenSource"), observations);
        // Reports success without storing a source, so a caller that did not clear its pointer
        // beforehand cannot tell that nothing was opened.
        if (description->faults & kOpenWithoutSource) return nullptr;
        *out = new Source(*description, observations);
        return nullptr;
    }

private:
    ~Manager() = default;
    uint32_t m_refs = 1;
};

// What the failing CreateObject of one variant stores: any use is a fault.
class TrapManager final : public IConvertManager {
public:
    HResult VORN_STDCALL QueryInterface(const IID&, void**) override { std::abort(); }
    uint32_t VORN_STDCALL AddRef() override { std::abort(); }
    uint32_t VORN_STDCALL Release() override { std::abort(); }
    void SetMessageSink(IMessageSink*) override { std::abort(); }
} g_trap;

}  // namespace

// The low 16 bits are 0x0116 = 278 for one variant and 0x0117 = 279 for the others. The upper
// halves, 2 and 1, are there so that a client comparing the whole number would fail.
VORN_CODEC_EXPORT int32_t GetInterfaceVersion() {
    // The bits above the low 16 are not part of the version.
    return kVariant == Variant::Version278 ? 0x00020116 : 0x00010117;
}

// The failing variants return before the arguments are checked. On success the manager's first
// reference goes to the caller, and the cast makes the untyped pointer hold an IConvertManager,
// which is what the caller must read it as.
VORN_CODEC_EXPORT int32_t CreateObject(const CLSID* classId, void** object) {
    if (kVariant == Variant::CreateFails) return kEFail;
    if (kVariant == Variant::CreateFailsButStores) {
        *object = static_cast<IConvertManager*>(&g_trap);
        return kEFail;
    }
    if (!classId || !object) return kEInvalidArg;
    if (*classId != CLSID_VornConvertManager) {
        *object = nullptr;
        return kENoInterface;
    }
    *object = static_cast<IConvertManager*>(new Manager());
    return kSOk;
}

VORN_CODEC_EXPORT const char* VornTestCodecVariant() { return kVariantNames[static_cast<int>(kVariant)]; }

// The context has to stay valid until the library is unloaded, because the last event is sent from
// a static destructor. A null observer turns the events off.
VORN_CODEC_EXPORT void VornTestCodecSetObserver(ObserverFn observer, void* context) {
    g_observer = observer;
    g_observerContext = context;
}
