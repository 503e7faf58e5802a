// The content finder, its content list and the finder's records.
#ifndef VORN_FINDER_H
#define VORN_FINDER_H

#include <cstddef>

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

#pragma pack(push, 1)

// One per 100-ms block of audio (audio scan), or one per scene plus an
// opening and a closing record (audio-video scan). 40 bytes.
struct RawAudioRecord {
    uint8_t reserved;    // always 0
    uint8_t padding[7];  // written as 0, ignored when read
    int64_t time;        // absolute, 100-ns units
    double level;        // audio level of the quietest window
    float videoValue;    // framing similarity 0..1 (audio-video scan), else 0
    float auxValue;      // 0.5 in scene records of the audio-video scan, else 0
    double score;        // 0 after the scan; set by the scoring
};

// One per delivered picture. 24 bytes.
struct RawVideoRecord {
    int64_t time;             // picture start, absolute, 100-ns units
    double mean;              // mean value of all bytes of the picture
    double continuityError;   // at the boundary before this picture, 0 where not computed
};

// One per segment of a content list. 24 bytes.
struct ContentSegment {
    int64_t start;      // 100-ns units
    int64_t end;        // 100-ns units
    float value;        // rating 0.25, 0.5 or 1.0 (audio), scene group number (video)
    uint8_t padding[4];  // written as 0, ignored when read
};

#pragma pack(pop)

static_assert(sizeof(RawAudioRecord) == 40, "RawAudioRecord is 40 bytes");
static_assert(offsetof(RawAudioRecord, time) == 8, "RawAudioRecord layout");
static_assert(offsetof(RawAudioRecord, level) == 16, "RawAudioRecord layout");
static_assert(offsetof(RawAudioRecord, videoValue) == 24, "RawAudioRecord layout");
static_assert(offsetof(RawAudioRecord, auxValue) == 28, "RawAudioRecord layout");
static_assert(offsetof(RawAudioRecord, score) == 32, "RawAudioRecord layout");
static_assert(sizeof(RawVideoRecord) == 24, "RawVideoRecord is 24 bytes");
static_assert(offsetof(RawVideoRecord, mean) == 8, "RawVideoRecord layout");
static_assert(offsetof(RawVideoRecord, continuityError) == 16, "RawVideoRecord layout");
static_assert(sizeof(ContentSegment) == 24, "ContentSegment is 24 bytes");
static_assert(offsetof(ContentSegment, end) == 8, "ContentSegment layout");
static_assert(offsetof(ContentSegment, value) == 16, "ContentSegment layout");

// Frameworks of SetFramework().
enum Framework : int32_t {
    FrameworkAudioVideo = 1,
    FrameworkAudio = 2,
    FrameworkVideo = 3,
};

// A snapshot of content segments, independent of the finder that made it.
class IVornContentList : public IUnknown {
public:
    // Slot 0 always answers kENotImpl.
    // Slot 3. Number of segments.
    virtual int32_t GetCount() = 0;
    // Slot 4. Copies segment `position` (24 bytes) into destination; false,
    // destination untouched, when there is no such segment.
    virtual bool GetAt(int32_t position, ContentSegment* destination) = 0;

protected:
    ~IVornContentList() = default;
};

// Finds programme content in a recording. Every operation returns null on
// success or an error object owned by the caller.
class IVornContentFinder : public IUnknown {
public:
    // Slot 0 always answers kENotImpl.
    // Slot 3. 1 audio-video, 2 audio, 3 video; any other value leaves no framework.
    virtual IZulError* SetFramework(int32_t framework) = 0;
    // Slot 4. Scans [start, end) (100-ns units) of the sources, replacing the
    // raw data. Both sources are required; the finder takes no reference on
    // them. progress may be null.
    virtual IZulError* AnalyzeContent(IConvertSource* videoSource, IConvertSource* audioSource, int64_t start,
                                      int64_t end, int32_t useVideo, IProgressCallback* progress) = 0;
    // Slot 5. The sensitivity to pass to GetContent() when the host has no other: 0.5.
    virtual double GetDefaultParameter() = 0;
    // Slot 6. Writes the raw data to a binary state file.
    virtual IZulError* SaveState(const VornChar* path) = 0;
    // Slot 7. Replaces the raw data with the records of a state file, even when it fails.
    virtual IZulError* LoadState(const VornChar* path) = 0;
    // Slot 8. Size in bytes of the file SaveState() writes; 0 without raw data.
    virtual int32_t GetStateSize() = 0;
    // Slot 9. mode 0: cut segments rated by length; 1: ratings smoothed;
    // 2 and above: equal neighbours merged. *out receives one reference.
    virtual IZulError* GetContent(double sensitivity, int32_t mode, IVornContentList** out) = 0;
    // Slot 10. Prints the raw audio records as text.
    virtual IZulError* WriteState(const VornChar* path) = 0;

protected:
    ~IVornContentFinder() = default;
};

}  // namespace VornMultiZodivEruverter

#endif
