// Stream format records exchanged with the host and its media conversion
// library, declared from their documented Windows layouts (little-endian).
#ifndef VORN_MEDIA_H
#define VORN_MEDIA_H

#include <cstddef>

#include "VornTypes.h"

namespace VornCom {

#pragma pack(push, 1)

// Audio stream format, 18 bytes.
struct WAVEFORMATEX {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct BITMAPINFOHEADER {
    uint32_t size;
    int32_t width;
    int32_t height;  // negative for top-down pictures
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;  // a FOURCC such as kFourccYV12
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};

// Video stream format, 112 bytes.
struct VIDEOINFOHEADER2 {
    RECT source;
    RECT target;
    uint32_t bitRate;
    uint32_t bitErrorRate;
    int64_t avgTimePerFrame;  // 100-ns units
    uint32_t interlaceFlags;
    uint32_t copyProtectFlags;
    uint32_t pictAspectRatioX;
    uint32_t pictAspectRatioY;
    uint32_t controlFlags;
    uint32_t reserved2;
    BITMAPINFOHEADER bmiHeader;
};

#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes");
static_assert(offsetof(WAVEFORMATEX, samplesPerSec) == 4, "WAVEFORMATEX layout");
static_assert(offsetof(WAVEFORMATEX, extraSize) == 16, "WAVEFORMATEX layout");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(VIDEOINFOHEADER2) == 112, "VIDEOINFOHEADER2 is 112 bytes");
static_assert(offsetof(VIDEOINFOHEADER2, avgTimePerFrame) == 40, "VIDEOINFOHEADER2 layout");
static_assert(offsetof(VIDEOINFOHEADER2, pictAspectRatioX) == 56, "VIDEOINFOHEADER2 layout");
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72, "VIDEOINFOHEADER2 layout");
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader.width) == 76, "picture width at offset 76");
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader.height) == 80, "picture height at offset 80");

constexpr uint32_t kFourccYV12 = 0x32315659;  // 'Y' 'V' '1' '2'

// The largest formats the component takes, well above every real one: the
// format checks and the Begin calls of the analyzer, the finder's scans and
// the beat detector refuse larger ones as unsupported before they allocate.
// A picture may be 16384 pixels a side and hold 2^26 pixels (every 8K format
// fits: 7680 x 4320 needs about 0.5 GB of working buffers and up to 1.6 GB
// for the 48 pictures the block analyzer keeps, more than a 32-bit process
// can hold, where BeginVideo answers kEOutOfMemory; 3840 x 2160 needs a
// quarter of that); audio up to 768000 samples per second and 64 channels.
constexpr int32_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;
constexpr uint32_t kMaxSamplesPerSec = 768000;
constexpr uint16_t kMaxChannels = 64;

// Media type description handed out by a source; natural alignment as on the
// platform (72 bytes on 32-bit targets). Only its first 16 bytes, the major
// type, are read by the component.
struct AM_MEDIA_TYPE {
    GUID majorType;
    GUID subType;
    int32_t fixedSizeSamples;
    int32_t temporalCompression;
    uint32_t sampleSize;
    GUID formatType;
    IUnknown* unknown;
    uint32_t formatSize;
    uint8_t* format;
};
static_assert(offsetof(AM_MEDIA_TYPE, majorType) == 0, "major type first");

constexpr GUID MEDIATYPE_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID MEDIATYPE_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// Decoded audio: 16-bit PCM described by a WAVEFORMATEX.
constexpr GUID MEDIASUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID FORMAT_WaveFormatEx = {0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// The format and media type of decoded audio, interleaved 16-bit PCM; the
// media type points at `wave`, which must outlive it.
inline void DescribePcm16(uint16_t channels, uint32_t samplesPerSec, WAVEFORMATEX* wave, AM_MEDIA_TYPE* type) {
    *wave = WAVEFORMATEX{};
    wave->formatTag = 1;
    wave->channels = channels;
    wave->samplesPerSec = samplesPerSec;
    wave->blockAlign = static_cast<uint16_t>(channels * 2);
    wave->avgBytesPerSec = samplesPerSec * wave->blockAlign;
    wave->bitsPerSample = 16;
    *type = AM_MEDIA_TYPE{};
    type->majorType = MEDIATYPE_Audio;
    type->subType = MEDIASUBTYPE_PCM;
    type->fixedSizeSamples = 1;
    type->sampleSize = wave->blockAlign;
    type->formatType = FORMAT_WaveFormatEx;
    type->formatSize = sizeof *wave;
    type->format = reinterpret_cast<uint8_t*>(wave);
}

}  // namespace VornCom

#endif
