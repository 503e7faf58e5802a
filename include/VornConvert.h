// Interfaces of the host's media conversion library that the component calls,
// and the host's progress callback. Slots marked "reserved" exist in the
// library's tables but are not used by the component; their default bodies
// answer kENotImpl so that an implementation need not provide them.
#ifndef VORN_CONVERT_H
#define VORN_CONVERT_H

#include "VornError.h"
#include "VornMedia.h"

namespace VornMultiZodivEruverter {

using VornCom::HResult;

// Identifiers of the media conversion library's objects. Its interface
// version (GetInterfaceVersion, low 16 bits) is kConverterInterfaceVersion.
constexpr VornCom::CLSID CLSID_VornConvertManager = {
    0x8DF7C5E3, 0x5F09, 0x44FC, {0xB9, 0x7B, 0xBA, 0x7D, 0x5A, 0xA2, 0x25, 0xA2}};
constexpr VornCom::IID IID_IConvertManagerEx5 = {
    0xCFC4DFDD, 0xD305, 0x4A25, {0xAD, 0x93, 0x44, 0x4C, 0x6D, 0x03, 0xA0, 0x65}};
// The class of the library's source filter in a source's filter graph.
constexpr VornCom::CLSID CLSID_VornSourceFilter = {
    0x396DB4C0, 0xB1D4, 0x4697, {0x86, 0x4E, 0x7C, 0x55, 0xF7, 0x89, 0xFF, 0xFD}};
constexpr VornCom::IID IID_ISourceEndTime = {
    0x42DDE40F, 0x9DB8, 0x4E76, {0x85, 0x0D, 0xBB, 0x0C, 0x8E, 0x85, 0xBC, 0xF7}};
constexpr int32_t kConverterInterfaceVersion = 279;
using VornCom::IUnknown;

// Progress and cancel callback supplied by the host. The component never
// calls its IUnknown slots.
class IProgressCallback : public IUnknown {
public:
    // Slot 3. position out of range; times in seconds.
    virtual void OnProgress(int32_t position, int32_t range, double fraction, double totalSeconds,
                            double remainingSeconds) = 0;
    virtual HResult ReservedSlot4() { return VornCom::kENotImpl; }
    // Slot 5. true stops the running operation with a "user break" error.
    virtual bool IsUserBreak() = 0;

protected:
    ~IProgressCallback() = default;
};

// One decoded sample (an audio buffer or a picture).
class IConvertSample : public IUnknown {
public:
    // Slot 3. Times in 100-ns units, relative to the source's seek position.
    virtual IZulError* GetTime(int64_t* start, int64_t* end) = 0;
    // Slot 4. Audio: interleaved signed 16-bit frames; video: the YV12 picture
    // (Y plane, then V, then U). The bytes stay owned by the sample.
    virtual IZulError* GetData(uint8_t** data, int32_t* length) = 0;

protected:
    ~IConvertSample() = default;
};

// An opened stream of decoded samples.
class IConvertSource : public IUnknown {
public:
    // Slot 3. The stream's media type, owned by the source; null on failure.
    virtual const VornCom::AM_MEDIA_TYPE* GetMediaType() = 0;
    virtual HResult ReservedSlot4() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot5() { return VornCom::kENotImpl; }
    // Slot 6. Copies the stream format: a WAVEFORMATEX (18 bytes) for audio,
    // a VIDEOINFOHEADER2 (112 bytes) for video.
    virtual IZulError* GetWaveFormat(void* destination, int32_t size) = 0;
    // Slot 7. Sample times are relative to this position afterwards.
    virtual IZulError* Seek(int64_t start) = 0;
    // Slot 8.
    virtual void Stop() = 0;
    // Slot 9. The next sample with one reference for the caller, or null at the end.
    virtual IConvertSample* GetNextSample() = 0;
    // Slot 10. Duration in 100-ns units.
    virtual int64_t GetDuration() = 0;
    virtual HResult ReservedSlot11() { return VornCom::kENotImpl; }
    // Slot 12. Non-zero when the samples are decoded.
    virtual int32_t IsUncompressed() = 0;

protected:
    ~IConvertSource() = default;
};

// Receiver of a convert manager's messages.
class IMessageSink : public IUnknown {
public:
    virtual HResult ReservedSlot3() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot4() { return VornCom::kENotImpl; }
    // Slot 5.
    virtual void OnMessage(const VornChar* text) = 0;

protected:
    ~IMessageSink() = default;
};

class IConvertManager : public IUnknown {
public:
    // Slot 3.
    virtual void SetMessageSink(IMessageSink* sink) = 0;

protected:
    ~IConvertManager() = default;
};

// Offered by the library's source filter.
class ISourceEndTime : public IUnknown {
public:
    // Slot 3. 0 on success.
    virtual HResult VORN_STDCALL SetEndTime(int64_t endTime) = 0;

protected:
    ~ISourceEndTime() = default;
};

class IConvertManagerEx5 : public IConvertManager {
public:
    virtual HResult ReservedSlot4() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot5() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot6() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot7() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot8() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot9() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot10() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot11() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot12() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot13() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot14() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot15() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot16() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot17() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot18() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot19() { return VornCom::kENotImpl; }
    virtual HResult ReservedSlot20() { return VornCom::kENotImpl; }
    // Slot 21. source and option are the library's own (opaque to the
    // component); the new source carries one reference for the caller.
    virtual IZulError* OpenSource(const void* source, uint32_t option, IConvertSource** out, int32_t reserved) = 0;

protected:
    ~IConvertManagerEx5() = default;
};

}  // namespace VornMultiZodivEruverter

extern "C" {
// The exports of a media conversion library, looked up by name, both in the C
// calling convention. GetInterfaceVersion: the low 16 bits of its result are
// the interface version. CreateObject: 0 and the new object (one reference)
// in *object on success.
typedef int32_t (*VornConverterVersionFn)();
typedef int32_t (*VornConverterCreateFn)(const VornCom::CLSID* classId, void** object);
}

#endif
