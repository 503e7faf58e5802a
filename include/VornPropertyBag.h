// Properties, property data and the property bag of the content analyzer,
// and the catalogue of the records that properties hold.
//
// A property is a named feature of the analysed recording whose values are
// records of one fixed type: one value, or a list of values. Every record type
// has a fixed 128-bit type identifier (`kTypeId` of the record), which is also
// the key under which its property is found in a bag. The identifiers are
// written into analyzer state files: they never change.
#ifndef VORN_PROPERTYBAG_H
#define VORN_PROPERTYBAG_H

#include <cstddef>
#include <cstdint>

#include "VornMedia.h"
#include "VornTypes.h"

namespace VornPropertyBag {

using VornCom::GUID;
using VornCom::HResult;
using VornCom::IID;
using VornCom::VornChar;

constexpr IID IID_IVornPropertyBag = {0x4E565A24, 0x5AEC, 0x44AD, {0xB6, 0xAA, 0x6C, 0xA5, 0x55, 0xC2, 0x4A, 0x2B}};
constexpr IID IID_IVornConfigurablePropertyBag = {
    0x6108D076, 0xFC77, 0x47AD, {0x9D, 0x10, 0xDC, 0xB5, 0x48, 0xD7, 0x04, 0x6F}};

// 32-bit signed on the interface; other values may be met and are shown as unknown.
enum class PropertyState : int32_t {
    UNDEFINED = 0,  // no value
    UNUSED = 1,     // never assigned by the component itself
    SET = 2,        // given from outside (host, sample analyzer, state file)
    DEFAULT = 3,    // computed by the property itself
};

enum class PropertyKind : int32_t {
    UNDEFINED = 0,
    SIMPLE = 1,
    SELECTABLE = 2,  // SetValue accepts only a record equal to one element of the list
    CONSTANT = 3,    // accepts neither SetValue nor AddListElement
};

// ---------------------------------------------------------------------------
// The record catalogue: packed, little-endian; times are signed 100-ns counts.

#pragma pack(push, 1)

// The video stream format (VIDEOINFOHEADER2) byte for byte as the host gives it. 112 bytes.
struct NativeVideoInfo : VornCom::VIDEOINFOHEADER2 {
    static constexpr GUID kTypeId = {0x0AF54A2E, 0xB9D6, 0x4C5A, {0xAD, 0xA1, 0xC0, 0xE2, 0xB1, 0x41, 0x6B, 0x45}};
};

// The audio stream format (WAVEFORMATEX) without any extension. 18 bytes.
struct NativeAudioInfo : VornCom::WAVEFORMATEX {
    static constexpr GUID kTypeId = {0x4428E66E, 0xBF37, 0x4116, {0x82, 0xC1, 0x8C, 0x62, 0xF0, 0xAC, 0xE0, 0xF9}};
};

// Window of the minimum audio level measure. 8 bytes.
struct AudioWindowDuration {
    static constexpr GUID kTypeId = {0x19AEB3D9, 0xAD04, 0x4636, {0x88, 0x0A, 0xFF, 0x20, 0xA9, 0x60, 0xB2, 0x3C}};
    int64_t duration;  // 100-ns units
};

// 4 bytes.
struct SceneHistoryLength {
    static constexpr GUID kTypeId = {0xC5C73CD6, 0x2A3C, 0x42FA, {0x9F, 0xB2, 0x37, 0x89, 0x5A, 0x17, 0x4A, 0x0A}};
    int32_t count;
};

// Times of one video sample as delivered. 16 bytes.
struct VideoSampleTime {
    static constexpr GUID kTypeId = {0x2049B24C, 0xC7A6, 0x45F6, {0xBF, 0x3B, 0xF4, 0x54, 0xB6, 0x77, 0x00, 0xD9}};
    int64_t start;  // 100-ns units
    int64_t stop;   // 100-ns units
};

// Plane means of one YV12 picture, each 0..255; element k belongs to
// element k of the video sample times. 12 bytes.
struct FrameColor {
    static constexpr GUID kTypeId = {0xA441FA37, 0xBD1A, 0x47F1, {0x8C, 0xF0, 0xA0, 0x67, 0xE1, 0x97, 0x07, 0x12}};
    float y;  // first plane: luminance
    float v;  // second plane
    float u;  // third plane
};

// The quietest window of one block of window positions. 16 bytes.
struct MinAudioLevel {
    static constexpr GUID kTypeId = {0xD41DBD5C, 0xB9F2, 0x4A3D, {0x95, 0x91, 0xA1, 0x61, 0xEC, 0xD5, 0xE9, 0xE5}};
    int64_t time;  // middle of the window, 100-ns units
    float level;
    uint8_t reserved[4];  // zero
};

// The level of one audio sample. 16 bytes.
struct AudioData {
    static constexpr GUID kTypeId = {0x41F1F008, 0x823C, 0x4976, {0x8D, 0x8A, 0x9A, 0xED, 0xEB, 0x84, 0x7D, 0x7D}};
    int64_t time;  // start of the sample, 100-ns units
    float level;
    uint8_t reserved[4];  // zero
};

// The layout shared by the four continuity records. 24 bytes.
struct VideoContinuityFields {
    int64_t time;          // 100-ns units
    double logoMatch;      // 0..1
    double boxSimilarity;  // 0..1
};

struct BackwardVideoContinuity : VideoContinuityFields {
    static constexpr GUID kTypeId = {0x85DF7432, 0x2A71, 0x4C48, {0x82, 0xF4, 0x33, 0x93, 0x3A, 0x02, 0xF3, 0x75}};
};

struct ForwardVideoContinuity : VideoContinuityFields {
    static constexpr GUID kTypeId = {0x236967CD, 0xDDBD, 0x496D, {0xA0, 0x05, 0x23, 0xF6, 0x58, 0x5B, 0x48, 0x5B}};
};

struct SmoothedBackwardVideoContinuity : VideoContinuityFields {
    static constexpr GUID kTypeId = {0xEB620B86, 0x4E97, 0x4074, {0xBB, 0xE8, 0xFB, 0x95, 0x72, 0x4B, 0xDC, 0xD0}};
};

struct SmoothedForwardVideoContinuity : VideoContinuityFields {
    static constexpr GUID kTypeId = {0x86858BDE, 0xD564, 0x4A31, {0x97, 0x25, 0xC4, 0xE2, 0x25, 0x23, 0x54, 0xAF}};
};

// Continuity of the luminance course at the boundary before a picture: 0 or
// more, large at a cut. 4 bytes.
struct FrameContinuity {
    static constexpr GUID kTypeId = {0x44D56B31, 0xB416, 0x4D30, {0xA5, 0xE1, 0xBD, 0x94, 0x2F, 0xEE, 0xC6, 0xD6}};
    float continuity;
};

// One bin of the luminance histogram. 12 bytes.
struct LuminanceDistribution {
    static constexpr GUID kTypeId = {0xBFB0A4AA, 0x50EF, 0x4B47, {0xA1, 0xE2, 0x25, 0x98, 0xB8, 0x94, 0x7F, 0x45}};
    float lower;
    float upper;
    float fraction;  // of all pictures
};

// Derivatives of the luminance course. 8 bytes.
struct FrameDerivativesRecord {
    static constexpr GUID kTypeId = {0x683B098D, 0x54DE, 0x4907, {0x9A, 0xFA, 0x43, 0x10, 0x01, 0x33, 0x5A, 0x93}};
    float first;
    float second;
};

// One point of the density estimate of the quiet audio levels. 8 bytes.
struct AudioLevelDensity {
    static constexpr GUID kTypeId = {0xE831265D, 0xA042, 0x48E1, {0x85, 0x3D, 0x3B, 0x9E, 0x92, 0x03, 0x5B, 0xBF}};
    float level;
    float density;
};

// 8 bytes.
struct AudioSeparator {
    static constexpr GUID kTypeId = {0xC15599E0, 0x13BB, 0x4630, {0x86, 0x82, 0xD3, 0x91, 0x9D, 0x4B, 0xEC, 0x8C}};
    float meanLevel;  // mean minimum level scaled by 0.01
    float separator;  // the level that separates silence from sound
};

#pragma pack(pop)

static_assert(sizeof(NativeVideoInfo) == 112, "NativeVideoInfo is 112 bytes");
static_assert(offsetof(NativeVideoInfo, avgTimePerFrame) == 40, "NativeVideoInfo layout");
static_assert(offsetof(NativeVideoInfo, pictAspectRatioX) == 56, "NativeVideoInfo layout");
static_assert(offsetof(NativeVideoInfo, pictAspectRatioY) == 60, "NativeVideoInfo layout");
static_assert(offsetof(NativeVideoInfo, bmiHeader.width) == 76, "NativeVideoInfo layout");
static_assert(offsetof(NativeVideoInfo, bmiHeader.height) == 80, "NativeVideoInfo layout");
static_assert(offsetof(NativeVideoInfo, bmiHeader.compression) == 88, "NativeVideoInfo layout");
static_assert(sizeof(NativeAudioInfo) == 18, "NativeAudioInfo is 18 bytes");
static_assert(offsetof(NativeAudioInfo, channels) == 2, "NativeAudioInfo layout");
static_assert(offsetof(NativeAudioInfo, samplesPerSec) == 4, "NativeAudioInfo layout");
static_assert(offsetof(NativeAudioInfo, bitsPerSample) == 14, "NativeAudioInfo layout");
static_assert(sizeof(AudioWindowDuration) == 8, "AudioWindowDuration is 8 bytes");
static_assert(sizeof(SceneHistoryLength) == 4, "SceneHistoryLength is 4 bytes");
static_assert(sizeof(VideoSampleTime) == 16, "VideoSampleTime is 16 bytes");
static_assert(offsetof(VideoSampleTime, stop) == 8, "VideoSampleTime layout");
static_assert(sizeof(FrameColor) == 12, "FrameColor is 12 bytes");
static_assert(offsetof(FrameColor, v) == 4 && offsetof(FrameColor, u) == 8, "FrameColor layout");
static_assert(sizeof(MinAudioLevel) == 16, "MinAudioLevel is 16 bytes");
static_assert(offsetof(MinAudioLevel, level) == 8 && offsetof(MinAudioLevel, reserved) == 12, "MinAudioLevel layout");
static_assert(sizeof(AudioData) == 16, "AudioData is 16 bytes");
static_assert(offsetof(AudioData, level) == 8 && offsetof(AudioData, reserved) == 12, "AudioData layout");
static_assert(sizeof(VideoContinuityFields) == 24, "continuity records are 24 bytes");
static_assert(offsetof(VideoContinuityFields, logoMatch) == 8, "continuity record layout");
static_assert(offsetof(VideoContinuityFields, boxSimilarity) == 16, "continuity record layout");
static_assert(sizeof(BackwardVideoContinuity) == 24 && offsetof(BackwardVideoContinuity, boxSimilarity) == 16,
              "BackwardVideoContinuity layout");
static_assert(sizeof(ForwardVideoContinuity) == 24 && offsetof(ForwardVideoContinuity, boxSimilarity) == 16,
              "ForwardVideoContinuity layout");
static_assert(sizeof(SmoothedBackwardVideoContinuity) == 24 &&
                  offsetof(SmoothedBackwardVideoContinuity, boxSimilarity) == 16,
              "SmoothedBackwardVideoContinuity layout");
static_assert(sizeof(SmoothedForwardVideoContinuity) == 24 &&
                  offsetof(SmoothedForwardVideoContinuity, boxSimilarity) == 16,
              "SmoothedForwardVideoContinuity layout");
static_assert(sizeof(FrameContinuity) == 4, "FrameContinuity is 4 bytes");
static_assert(sizeof(LuminanceDistribution) == 12, "LuminanceDistribution is 12 bytes");
static_assert(offsetof(LuminanceDistribution, upper) == 4 && offsetof(LuminanceDistribution, fraction) == 8,
              "LuminanceDistribution layout");
static_assert(sizeof(FrameDerivativesRecord) == 8 && offsetof(FrameDerivativesRecord, second) == 4,
              "FrameDerivativesRecord layout");
static_assert(sizeof(AudioLevelDensity) == 8 && offsetof(AudioLevelDensity, density) == 4, "AudioLevelDensity layout");
static_assert(sizeof(AudioSeparator) == 8 && offsetof(AudioSeparator, separator) == 4, "AudioSeparator layout");

// ---------------------------------------------------------------------------
// Interfaces. Slot order is part of the binary interface. Where a virtual
// destructor ends an interface, the Itanium C++ ABI gives it two slots
// (complete and deleting destructor); the declared order of the other slots
// is unchanged.

class IVornPropertyBag;

// Describes one record: its type, its size and where its bytes are. No base
// interface and no reference count: data objects live on their user's stack.
class IVornPropertyData {
public:
    // Slot 0. Writes the record type identifier to *type and returns type
    // (null: nothing written, null returned).
    virtual GUID* GetType(GUID* type) = 0;
    // Slot 1. Size of one record in bytes.
    virtual uint32_t GetSize() = 0;
    // Slot 2. The record bytes.
    virtual void* GetData() = 0;
    // Slot 3.
    virtual ~IVornPropertyData() = default;
};

// A named feature holding one record or a list of records of one type.
// Every operation that takes a data object first checks it: not null, of the
// property's type and size, with data, and the property having value
// storage; an unfit object is refused (false, or the undefined text) and
// nothing changes.
class IVornProperty : public VornCom::IUnknown {
public:
    // Slot 0 hands out no interface: kEInvalidArg for a null out pointer,
    // otherwise kENoInterface. Slot 2 destroys the property at count 0.
    // Slot 3.
    virtual PropertyState GetState() = 0;
    // Slot 4.
    virtual PropertyKind GetKind() = 0;
    // Slot 5. Whether the values are the records of the list.
    virtual bool IsList() = 0;
    // Slot 6. The display name, owned by the property.
    virtual const VornChar* GetName() = 0;
    // Slot 7. Record size in bytes.
    virtual uint32_t GetDataSize() = 0;
    // Slot 8. Writes the record type identifier to *type and returns type.
    virtual GUID* GetTypeId(GUID* type) = 0;
    // Slot 9. Text of the current value (element 0 of a list); "undefined"
    // without a value. Owned by the property, valid until its next formatting.
    virtual const VornChar* GetValueText() = 0;
    // Slot 10. Text of the given record; "undefined" for an unfit object.
    virtual const VornChar* FormatValue(IVornPropertyData* data) = 0;
    // Slot 11. Copies the value out; false (nothing copied) unless SET or DEFAULT.
    virtual bool GetValue(IVornPropertyData* out) = 0;
    // Slot 12. Takes the value and becomes SET; false for a CONSTANT kind or a
    // SELECTABLE kind without an equal choice.
    virtual bool SetValue(IVornPropertyData* in) = 0;
    // Slot 13. Appends to the list and becomes SET; false for a single-value
    // property, a CONSTANT kind or a finished list.
    virtual bool AddListElement(IVornPropertyData* in) = 0;
    // Slot 14. Closes the list for indexed reading until the next Reset.
    virtual void FinishList() = 0;
    // Slot 15. Number of list elements.
    virtual int32_t GetCount() = 0;
    // Slot 16. Copies element `index` out; false outside 0 .. count - 1.
    virtual bool GetListElement(IVornPropertyData* out, int32_t index) = 0;
    // Slot 17. Derives the value from other properties of the bag; true and
    // DEFAULT on success, false and UNDEFINED when inputs are missing.
    virtual bool Compute(IVornPropertyBag* bag) = 0;
    // Slot 18. UNDEFINED with an empty, appendable list; kind and name stay.
    virtual void Reset() = 0;
    // Slot 19.
protected:
    virtual ~IVornProperty() = default;
};

// Reading a bag and keeping it consistent: slots 0 to 22, all a child or a
// parent bag is asked for. IVornConfigurablePropertyBag adds slots 23 to 30
// for filling and building a bag; both identifiers reach the same object.
// Properties are addressed by record type identifier; "not found" results are
// given per operation.
class IVornPropertyBag : public VornCom::IUnknown {
public:
    // Slot 0: the bag itself for IID_IVornPropertyBag,
    // IID_IVornConfigurablePropertyBag and IID_IUnknown; kEInvalidArg for a
    // null out pointer; kENoInterface otherwise.
    // Slot 3. Record size; 0 when not found.
    virtual uint32_t GetDataSize(GUID type) = 0;
    // Slot 4. 0 without a value, 1 for a single value, the element count of a
    // list; 0 when not found.
    virtual int32_t GetValueCount(GUID type) = 0;
    // Slot 5. Fills `out` with value `index` (a single value has only index
    // 0); false when not found or without a value.
    virtual bool GetValue(IVornPropertyData* out, int32_t index) = 0;
    // Slot 6.
    virtual int32_t GetPropertyCount() = 0;
    // Slot 7. Writes the identifier of property `index` to *type (zeros
    // outside 0 .. count - 1) and returns type.
    virtual GUID* GetPropertyId(GUID* type, int32_t index) = 0;
    // Slot 8. "Error" when not found (also slots 9 and 10).
    virtual const VornChar* GetPropertyName(GUID type) = 0;
    // Slot 9.
    virtual const VornChar* GetPropertyValueText(GUID type) = 0;
    // Slot 10. The property's text of the given record.
    virtual const VornChar* FormatValue(IVornPropertyData* data) = 0;
    // Slot 11. UNDEFINED when not found.
    virtual PropertyState GetPropertyState(GUID type) = 0;
    // Slot 12. UNDEFINED when not found.
    virtual PropertyKind GetPropertyKind(GUID type) = 0;
    // Slot 13. false when not found.
    virtual bool IsPropertyList(GUID type) = 0;
    // Slot 14. 0 when not found.
    virtual int32_t GetElementCount(GUID type) = 0;
    // Slot 15. Choice `index` of a SELECTABLE property; false otherwise.
    virtual bool GetSelectableValue(IVornPropertyData* out, int32_t index) = 0;
    // Slot 16. Resets the property, then updates the tree.
    virtual void ResetProperty(GUID type) = 0;
    // Slot 17. Resets every property and every child bag; no update.
    virtual void ResetAll() = 0;
    // Slot 18. Whether every property is UNUSED, SET or DEFAULT.
    virtual bool IsComplete() = 0;
    // Slot 19.
    virtual IVornPropertyBag* GetParent() = 0;
    // Slot 20. Null outside 0 .. child count - 1.
    virtual IVornPropertyBag* GetChild(int32_t index) = 0;
    // Slot 21.
    virtual int32_t GetChildCount() = 0;
    // Slot 22. Lets every property of the tree recompute until nothing
    // changes (from the root when fromRoot is true); false when the scratch
    // block cannot be had, before any property is touched.
    virtual bool Update(bool fromRoot) = 0;

protected:
    ~IVornPropertyBag() = default;
};

// Filling and building a bag.
class IVornConfigurablePropertyBag : public IVornPropertyBag {
public:
    // Slot 23. Sets a single value, then updates the tree; false when not
    // found, for a list or a CONSTANT kind, or when the property refuses.
    virtual bool SetValue(IVornPropertyData* in) = 0;
    // Slot 24. Appends to a list property; no update. false when not found,
    // for a single-value property, or when the property refuses.
    virtual bool AddListValue(IVornPropertyData* in) = 0;
    // Slot 25. Index of the new child (one reference taken); -1 for null or
    // when the children array cannot grow. Does not set the child's parent.
    virtual int32_t AddChild(IVornPropertyBag* child) = 0;
    // Slot 26.
    virtual void SetMark(uint8_t mark) = 0;
    // Slot 27. Not counted.
    virtual void SetParent(IVornPropertyBag* parent) = 0;
    // Slot 28. Resets the property, then lets it compute with this bag.
    virtual void Recompute(GUID type) = 0;
    // Slot 29. Closes the property's list for indexed reading.
    virtual void FinishList(GUID type) = 0;
    // Slot 30.
protected:
    virtual ~IVornConfigurablePropertyBag() = default;
};

}  // namespace VornPropertyBag

#endif
