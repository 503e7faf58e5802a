// The DirectShow interfaces of a media conversion library's filter graph that
// the component calls to extend a source that is still growing, declared from
// their documented layouts. Every operation of these interfaces, the IUnknown
// slots included, uses the component-object calling convention. A conversion
// library implements them on the filter graph of its sources (the source's
// QueryInterface for IID_IGraphBuilder answers with it).
#ifndef VORN_DIRECTSHOW_H
#define VORN_DIRECTSHOW_H

#include <cstddef>

#include "VornMedia.h"
#include "VornTypes.h"

namespace VornCom {

// Declares the binary contract for walking and driving a filter graph; nothing here has a body,
// and calls reach the implementing object through its vtable. Declaration order and the
// inheritance chain therefore decide which function a call lands on. From an IGraphBuilder, the
// inherited EnumFilters leads to the filters, EnumPins to the pins of each, ConnectedTo across to
// the neighbouring pin, and QueryPinInfo back to the filter that owns it. IMediaSeeking stands
// outside that chain and is obtained through QueryInterface. Interface pointers handed out along
// the way carry references that the caller must release.
typedef int64_t REFERENCE_TIME;  // 100-ns units

// These identifiers are matched on all 128 bits. Several of those below differ only in their first
// field, so one wrong digit could ask for a different interface, whose vtable would not fit the
// pointer type.
constexpr IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IEnumPins = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IEnumFilters = {0x56A86893, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaFilter = {0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr IID IID_IMediaSeeking = {0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};

// Declared ahead because the structures and interfaces below refer to each other through pointers,
// for which an incomplete type is enough.
class IBaseFilter;
class IFilterGraph;
class IPin;
// Not used by the component; only passed through as pointers.
class IReferenceClock;
class IEnumMediaTypes;

enum FILTER_STATE : int32_t { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
// The fixed 32-bit underlying type matters for layout: PIN_INFO stores this value inline, and its
// name array must begin exactly 4 bytes after it.
enum PIN_DIRECTION : int32_t { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Filled in by QueryFilterInfo. The name takes 128 two-byte characters, 256 bytes, which places
// the pointer at offset 256 without padding on both 32-bit and 64-bit targets.
struct FILTER_INFO {
    VornChar name[128];
    IFilterGraph* graph;  // one reference for the caller, or null
};

// The pointer comes first, so the later offsets depend on the target: direction at 4 and name at 8
// with 4-byte pointers, 8 and 12 with 8-byte pointers.
struct PIN_INFO {
    IBaseFilter* filter;  // one reference for the caller
    PIN_DIRECTION direction;
    VornChar name[128];
};

// Slots 3 to 17.
class IPin : public IUnknown {
public:
    virtual HResult VORN_STDCALL Connect(IPin* receivePin, const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HResult VORN_STDCALL ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HResult VORN_STDCALL Disconnect() = 0;
    // The pin this one is connected to, with one reference for the caller.
    virtual HResult VORN_STDCALL ConnectedTo(IPin** pin) = 0;
    // Fills a caller-supplied structure, but the format block it points to is allocated for the
    // caller, who must free that block and release `unknown` when it is set.
    virtual HResult VORN_STDCALL ConnectionMediaType(AM_MEDIA_TYPE* mediaType) = 0;
    virtual HResult VORN_STDCALL QueryPinInfo(PIN_INFO* info) = 0;
    virtual HResult VORN_STDCALL QueryDirection(PIN_DIRECTION* direction) = 0;
    // The returned string is allocated with the COM task allocator and belongs to the caller. It
    // is the identifier that IBaseFilter::FindPin takes.
    virtual HResult VORN_STDCALL QueryId(VornChar** id) = 0;
    virtual HResult VORN_STDCALL QueryAccept(const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HResult VORN_STDCALL EnumMediaTypes(IEnumMediaTypes** enumerator) = 0;
    virtual HResult VORN_STDCALL QueryInternalConnections(IPin** pins, uint32_t* count) = 0;
    virtual HResult VORN_STDCALL EndOfStream() = 0;
    virtual HResult VORN_STDCALL BeginFlush() = 0;
    virtual HResult VORN_STDCALL EndFlush() = 0;
    virtual HResult VORN_STDCALL NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) = 0;

protected:
    // Protected and non-virtual, here and in the other interfaces: deleting through an interface
    // pointer does not compile, so lifetime is left to Release. A virtual destructor would also
    // take up vtable entries and push the methods of derived interfaces out of their slots.
    ~IPin() = default;
};

// Slots 3 to 6. Next returns 0 (S_OK) only when all `count` items were
// fetched, each with one reference for the caller.
class IEnumPins : public IUnknown {
public:
    // A short fetch is reported as S_FALSE, which is a success code, so a loop that tests only for
    // failure would not stop at the end. `fetched` may be null only when count is 1.
    virtual HResult VORN_STDCALL Next(uint32_t count, IPin** pins, uint32_t* fetched) = 0;
    virtual HResult VORN_STDCALL Skip(uint32_t count) = 0;
    virtual HResult VORN_STDCALL Reset() = 0;
    virtual HResult VORN_STDCALL Clone(IEnumPins** enumerator) = 0;

protected:
    ~IEnumPins() = default;
};

// Slot 3.
class IPersist : public IUnknown {
public:
    // This single method occupies slot 3, which is why IMediaFilter starts at 4 and IBaseFilter,
    // after six more methods, at 10.
    virtual HResult VORN_STDCALL GetClassID(CLSID* classId) = 0;

protected:
    ~IPersist() = default;
};

// Slots 4 to 9.
class IMediaFilter : public IPersist {
public:
    virtual HResult VORN_STDCALL Stop() = 0;
    virtual HResult VORN_STDCALL Pause() = 0;
    virtual HResult VORN_STDCALL Run(REFERENCE_TIME start) = 0;
    // May wait up to timeoutMs for a pending state change. Some success codes other than S_OK also
    // carry meaning, such as a transition that is still under way.
    virtual HResult VORN_STDCALL GetState(uint32_t timeoutMs, FILTER_STATE* state) = 0;
    virtual HResult VORN_STDCALL SetSyncSource(IReferenceClock* clock) = 0;
    virtual HResult VORN_STDCALL GetSyncSource(IReferenceClock** clock) = 0;

protected:
    ~IMediaFilter() = default;
};

// Slots 10 to 14.
class IBaseFilter : public IMediaFilter {
public:
    virtual HResult VORN_STDCALL EnumPins(IEnumPins** enumerator) = 0;
    virtual HResult VORN_STDCALL FindPin(const VornChar* id, IPin** pin) = 0;
    virtual HResult VORN_STDCALL QueryFilterInfo(FILTER_INFO* info) = 0;
    // Called by the graph when a filter is added, and with a null graph when it is removed. The
    // filter keeps the graph pointer without counting it, since a counted one would form a
    // reference cycle.
    virtual HResult VORN_STDCALL JoinFilterGraph(IFilterGraph* graph, const VornChar* name) = 0;
    virtual HResult VORN_STDCALL QueryVendorInfo(VornChar** vendorInfo) = 0;

protected:
    ~IBaseFilter() = default;
};

// Slots 3 to 6, as IEnumPins.
class IEnumFilters : public IUnknown {
public:
    virtual HResult VORN_STDCALL Next(uint32_t count, IBaseFilter** filters, uint32_t* fetched) = 0;
    virtual HResult VORN_STDCALL Skip(uint32_t count) = 0;
    virtual HResult VORN_STDCALL Reset() = 0;
    virtual HResult VORN_STDCALL Clone(IEnumFilters** enumerator) = 0;

protected:
    ~IEnumFilters() = default;
};

// Slots 3 to 10.
class IFilterGraph : public IUnknown {
public:
    virtual HResult VORN_STDCALL AddFilter(IBaseFilter* filter, const VornChar* name) = 0;
    virtual HResult VORN_STDCALL RemoveFilter(IBaseFilter* filter) = 0;
    // The enumerator reflects the graph at a point in time; adding or removing filters can
    // invalidate it, after which Next fails until Reset is called.
    virtual HResult VORN_STDCALL EnumFilters(IEnumFilters** enumerator) = 0;
    virtual HResult VORN_STDCALL FindFilterByName(const VornChar* name, IBaseFilter** filter) = 0;
    virtual HResult VORN_STDCALL ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* mediaType) = 0;
    virtual HResult VORN_STDCALL Reconnect(IPin* pin) = 0;
    virtual HResult VORN_STDCALL Disconnect(IPin* pin) = 0;
    virtual HResult VORN_STDCALL SetDefaultSyncSource() = 0;

protected:
    ~IFilterGraph() = default;
};

// Slots 11 to 17.
class IGraphBuilder : public IFilterGraph {
public:
    // Unlike ConnectDirect, this may insert intermediate filters to join the two pins, so success
    // does not mean that they are connected directly to each other.
    virtual HResult VORN_STDCALL Connect(IPin* output, IPin* input) = 0;
    virtual HResult VORN_STDCALL Render(IPin* output) = 0;
    virtual HResult VORN_STDCALL RenderFile(const VornChar* file, const VornChar* playList) = 0;
    virtual HResult VORN_STDCALL AddSourceFilter(const VornChar* file, const VornChar* filterName,
                                                 IBaseFilter** filter) = 0;
    // An operating-system file handle passed as an integer, hence the pointer-sized type; a 32-bit
    // parameter would not match the 64-bit signature.
    virtual HResult VORN_STDCALL SetLogFile(uintptr_t file) = 0;
    virtual HResult VORN_STDCALL Abort() = 0;
    virtual HResult VORN_STDCALL ShouldOperationContinue() = 0;

protected:
    ~IGraphBuilder() = default;
};

// Slots 3 to 19. Times in the current time format (100-ns units by default).
class IMediaSeeking : public IUnknown {
public:
    virtual HResult VORN_STDCALL GetCapabilities(uint32_t* capabilities) = 0;
    // The argument works both ways: it brings in the capabilities asked about and is overwritten
    // with those present. S_FALSE means only some of them are, so test for S_OK when all are
    // needed.
    virtual HResult VORN_STDCALL CheckCapabilities(uint32_t* capabilities) = 0;
    virtual HResult VORN_STDCALL IsFormatSupported(const GUID* format) = 0;
    virtual HResult VORN_STDCALL QueryPreferredFormat(GUID* format) = 0;
    virtual HResult VORN_STDCALL GetTimeFormat(GUID* format) = 0;
    virtual HResult VORN_STDCALL IsUsingTimeFormat(const GUID* format) = 0;
    virtual HResult VORN_STDCALL SetTimeFormat(const GUID* format) = 0;
    virtual HResult VORN_STDCALL GetDuration(int64_t* duration) = 0;
    virtual HResult VORN_STDCALL GetStopPosition(int64_t* stop) = 0;
    virtual HResult VORN_STDCALL GetCurrentPosition(int64_t* current) = 0;
    virtual HResult VORN_STDCALL ConvertTimeFormat(int64_t* target, const GUID* targetFormat, int64_t source,
                                                   const GUID* sourceFormat) = 0;
    // Both times are passed by pointer because the flags can request that the resulting positions
    // be written back. The flags also decide whether each value is absolute, relative or ignored.
    virtual HResult VORN_STDCALL SetPositions(int64_t* current, uint32_t currentFlags, int64_t* stop,
                                              uint32_t stopFlags) = 0;
    virtual HResult VORN_STDCALL GetPositions(int64_t* current, int64_t* stop) = 0;
    virtual HResult VORN_STDCALL GetAvailable(int64_t* earliest, int64_t* latest) = 0;
    virtual HResult VORN_STDCALL SetRate(double rate) = 0;
    virtual HResult VORN_STDCALL GetRate(double* rate) = 0;
    virtual HResult VORN_STDCALL GetPreroll(int64_t* preroll) = 0;

protected:
    ~IMediaSeeking() = default;
};

// Proves at compile time that VornChar is two bytes wide: a four-byte character type would move
// the pointer to offset 512 and stop the build.
static_assert(offsetof(FILTER_INFO, graph) == 256, "FILTER_INFO layout");
static_assert(offsetof(PIN_INFO, direction) == sizeof(void*), "PIN_INFO layout");
static_assert(offsetof(PIN_INFO, name) == sizeof(void*) + 4, "PIN_INFO layout");

}  // namespace VornCom

#endif
