// The content analyzer, which the host feeds with the stream formats and
// every decoded picture and audio buffer, and the segment detectors it hands
// out: black scenes, scene changes and content segments.
#ifndef VORN_ANALYZER_H
#define VORN_ANALYZER_H

#include <cstddef>

#include "VornIdentifiers.h"
#include "VornMedia.h"

namespace VornMultiZodivEruverter {

using VornCom::HResult;
using VornCom::IUnknown;
using VornCom::VornChar;

constexpr IID IID_ISegmentDetector = {0x527AF3F0, 0x3472, 0x45B7, {0x8B, 0x8E, 0x47, 0x78, 0x9D, 0xBD, 0xD5, 0x8C}};
constexpr IID IID_IBlackSceneDetector = {
    0x8CF66BBE, 0x93D5, 0x41AD, {0xBA, 0x44, 0x0B, 0xB0, 0xC7, 0xB3, 0x14, 0xEE}};
constexpr IID IID_ISceneDetector = {0xB38E43A3, 0x9699, 0x412F, {0xA7, 0xE2, 0x60, 0xE4, 0x64, 0x8F, 0x6D, 0xAD}};
constexpr IID IID_IContentDetector = {0x8A4458C3, 0x9DAB, 0x4A6E, {0x8A, 0x27, 0xEC, 0xF3, 0xE3, 0xC3, 0x38, 0xD3}};
// The analyzer's own interface is named by its class identifier.
constexpr IID IID_IVornContentAnalyzer = CLSID_VornContentAnalyzer;

#pragma pack(push, 1)

// One segment found by a detector. 24 bytes.
struct DetectedSegment {
    int64_t start;  // 100-ns units
    int64_t stop;   // 100-ns units
    double value;   // black scenes: mean luminance; scenes: identifier; content: rating or level
};

#pragma pack(pop)

static_assert(sizeof(DetectedSegment) == 24, "DetectedSegment is 24 bytes");
static_assert(offsetof(DetectedSegment, stop) == 8, "DetectedSegment layout");
static_assert(offsetof(DetectedSegment, value) == 16, "DetectedSegment layout");

// Flags of IContentDetector's Detect.
constexpr uint32_t kContentCheckLogo = 1u << 1;
constexpr uint32_t kContentCheckBoundingBox = 1u << 2;
constexpr uint32_t kContentUseBeat = 1u << 3;
constexpr uint32_t kContentUseDensitySeparator = 1u << 8;
constexpr uint32_t kContentAddCommercialRating = 1u << 16;
constexpr uint32_t kContentAddClipRating = 1u << 17;
// Flags of ISceneDetector's Detect.
constexpr uint32_t kSceneUseColor = 1u << 0;
constexpr uint32_t kSceneCombineSegments = 1u << 8;

// A detector made by the analyzer's QueryInterface. It reads the analyzer's
// property bag without keeping the analyzer alive: release every detector
// before the analyzer.
class ISegmentDetector : public IUnknown {
public:
    // Slot 0 hands out the object itself for IID_IUnknown only; kEInvalidArg
    // for a null out pointer, kENoInterface for every other identifier.
    // Slot 3. The parameter to pass to Detect() when the host has no other.
    virtual double GetDefaultParameter() = 0;
    // Slot 4. Rebuilds the segment list from the analyzer's records: 0, or
    // kEUnexpected (records missing or inconsistent; the list is kept or left
    // empty as each detector documents), kEOutOfMemory.
    virtual HResult Detect(double parameter, uint32_t flags) = 0;
    // Slot 5.
    virtual int32_t GetSegmentCount() = 0;
    // Slot 6. Copies segment `index`: 0; kEInvalidArg for a null buffer or an
    // index out of range; kEUnexpected without a property bag.
    virtual HResult GetSegment(int32_t index, DetectedSegment* segment) = 0;

protected:
    ~ISegmentDetector() = default;
};

// Runs of pictures darker than a mean luminance (default 20.0).
class IBlackSceneDetector : public ISegmentDetector {
protected:
    ~IBlackSceneDetector() = default;
};

// Scenes with identifiers that returning scenes share (default sensitivity
// 2.0); flags kSceneUseColor, kSceneCombineSegments.
class ISceneDetector : public ISegmentDetector {
protected:
    ~ISceneDetector() = default;
};

// Content segments cut at audio pauses (default sensitivity 0.5); flags
// kContent*.
class IContentDetector : public ISegmentDetector {
protected:
    ~IContentDetector() = default;
};

// Interface identifier: IID_IVornContentAnalyzer (= CLSID_VornContentAnalyzer).
// Order of use: Initialize; Check/SetVideoFormat, Check/SetAudioFormat;
// BeginVideo, BeginAudio; AddVideoSample, AddAudioSample for every sample;
// EndVideo, EndAudio; FinishAnalysis; then detectors through QueryInterface.
// LoadState replaces the stages from the formats to FinishAnalysis.
class IVornContentAnalyzer : public IUnknown {
public:
    // Slot 0: a new detector for IID_IBlackSceneDetector, IID_ISceneDetector
    // or IID_IContentDetector (one reference for the caller); kEInvalidArg for
    // a null out pointer; kEOutOfMemory; kENoInterface for every other
    // identifier (IID_IUnknown and the analyzer's own included).
    // Slot 3. Makes the properties and the sample analyzers; kSOk, or
    // kEOutOfMemory when memory is short (the analyzer is then unusable). A
    // second call changes nothing and answers as the first.
    virtual HResult Initialize() = 0;
    // Slot 4. Writes "state.txt" and one "x%02d.txt" per list property with
    // values into the current directory.
    virtual void TraceState() = 0;
    // Slot 5. kSOk for a YV12 format within the bounds of VornMedia.h
    // (kMaxPictureSide, kMaxPicturePixels), kEInvalidArg otherwise or for null.
    virtual HResult CheckVideoFormat(const VornCom::VIDEOINFOHEADER2* format) = 0;
    // Slot 6. Stores the format; kEInvalidArg for null.
    virtual HResult SetVideoFormat(const VornCom::VIDEOINFOHEADER2* format) = 0;
    // Slot 7. kSOk for 16-bit PCM or extensible formats within the bounds of
    // VornMedia.h (kMaxSamplesPerSec, kMaxChannels), kEInvalidArg otherwise.
    virtual HResult CheckAudioFormat(const VornCom::WAVEFORMATEX* format) = 0;
    // Slot 8. Stores the first 18 bytes of the format; kEInvalidArg for null.
    virtual HResult SetAudioFormat(const VornCom::WAVEFORMATEX* format) = 0;
    // Slot 9. One YV12 picture; times in 100-ns units. kEInvalidArg for null
    // bytes, count < 1 or start > stop (nothing is measured).
    virtual HResult AddVideoSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) = 0;
    // Slot 10. One buffer of interleaved signed 16-bit PCM; as slot 9.
    virtual HResult AddAudioSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) = 0;
    // Slot 11. Closes every list and computes the derived records; kSOk.
    virtual HResult FinishAnalysis() = 0;
    // Slot 12. kSOk; kEInvalidArg for a null path; kEOutOfMemory; or the
    // C library's error number when the file cannot be created.
    virtual HResult SaveState(const VornChar* path) = 0;
    // Slot 13. Replaces the analysis with a saved one and finishes it: kSOk;
    // kEInvalidArg for a null path; kEOutOfMemory; or the error number of the
    // open (the analysis is then untouched).
    virtual HResult LoadState(const VornChar* path) = 0;
    // Slot 14. true while no audio records are present from a loaded state.
    virtual bool NeedsAudio() = 0;
    // Slot 15. true while no video records are present from a loaded state.
    virtual bool NeedsVideo() = 0;
    // Slot 16. kSOk, or the first failure of the video analyzers (no or bad
    // format: kEUnexpected or kEInvalidArg, kEInvalidArg before any allocation
    // for a format beyond the bounds of VornMedia.h; kEOutOfMemory). On
    // success the video-derived records are reset and the bag updated, as
    // ResetProperty does: records derived from complete audio lists are
    // computed there.
    virtual HResult BeginVideo() = 0;
    // Slot 17. kSOk.
    virtual HResult EndVideo() = 0;
    // Slot 18. As slot 16 for audio (video-derived records are computed
    // there from the lists of a finished video run).
    virtual HResult BeginAudio() = 0;
    // Slot 19. kSOk.
    virtual HResult EndAudio() = 0;

protected:
    ~IVornContentAnalyzer() = default;
};

}  // namespace VornMultiZodivEruverter

#endif
