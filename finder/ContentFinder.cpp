/*
 * Turns a region of the host's media into scored raw records and, on request, those records into
 * content segments. SetFramework has to come first, since it picks both the record size and the
 * kind of scan. AnalyzeContent then fills m_rawList, the state these steps share, and GetContent
 * derives segments from it, so another sensitivity or mode needs no new scan.
 */
#include "finder/ContentFinder.h"

#include <cstring>
#include <limits>
#include <new>

#include "finder/AudioScan.h"
#include "finder/AudioVideoScan.h"
#include "component/AutoCleaner.h"
#include "component/Boundary.h"
#include "finder/ContentList.h"
#include "finder/RawScoring.h"
#include "finder/SegmentFinding.h"
#include "component/Timer.h"
#include "finder/VideoScan.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {

CVornContentFinder::CVornContentFinder()
    : CRefCounted(0), m_framework(0), m_recordSize(0), m_rawList(nullptr), m_defaultParameter(0.5) {}

CVornContentFinder::~CVornContentFinder() {
    if (m_rawList) m_rawList->Release();
}

// A rejected value also drops the framework set before, as both fields go back to 0. A raw list
// that already exists keeps its record size until ReplaceRawList makes the next one.
IZulError* CVornContentFinder::SetFramework(int32_t framework) {
    switch (framework) {
        case FrameworkAudioVideo:
        case FrameworkAudio:
            m_framework = framework;
            m_recordSize = sizeof(RawAudioRecord);
            return nullptr;
        case FrameworkVideo:
            m_framework = framework;
            m_recordSize = sizeof(RawVideoRecord);
            return nullptr;
        default:
            m_framework = 0;
            m_recordSize = 0;
            return MakeError(ErrInvalidArgument, VORN_TEXT("CVornContentFinder::SetFramework"),
                             VORN_TEXT("invalid framework"));
    }
}

// The result of new overwrites the released pointer even when it is null, so the null checks in
// the other methods see a failed allocation.
bool CVornContentFinder::ReplaceRawList() {
    if (m_rawList) m_rawList->Release();
    m_rawList = new (std::nothrow) CVornList(m_recordSize);
    return m_rawList != nullptr;
}

IZulError* CVornContentFinder::AnalyzeContent(IConvertSource* videoSource, IConvertSource* audioSource,
                                              int64_t start, int64_t end, int32_t useVideo,
                                              IProgressCallback* progress) {
    const VornChar* const source = VORN_TEXT("CVornContentFinder::AnalyzeContent");
    return GuardError(source, [&]() -> IZulError* {
        if (!HasFramework()) return MakeError(ErrInvalidState, source, VORN_TEXT("no valid context set"));
        if (!videoSource || !audioSource) {
            return MakeError(ErrInvalidArgument, source, VORN_TEXT("null pointer argument"));
        }
        videoSource->GetDuration();
        // An empty region (start equal to end) is refused too. The checks up to here run before
        // ReplaceRawList, so a refused call leaves the earlier records in place.
        if (start >= end) return MakeError(ErrInvalidArgument, source, VORN_TEXT("invalid region of interest"));

        VornCom::VIDEOINFOHEADER2 videoFormat;
        std::memset(&videoFormat, 0, sizeof videoFormat);
        // A failure here does not end the analysis; the error object is not passed on, so it has
        // to be released on the spot.
        if (IZulError* ignored = videoSource->GetWaveFormat(&videoFormat, sizeof videoFormat)) ignored->Release();

        if (!ReplaceRawList()) return MakeError(ErrNoResource, source, VORN_TEXT("cannot create raw data list"));

        CTimer timer;
        timer.Start();
        IZulError* result = nullptr;
        if (m_framework == FrameworkVideo) {
            result = VideoScan(videoSource, start, end, m_rawList, progress);
        } else if (m_framework == FrameworkAudioVideo && useVideo > 0) {
            result = AudioVideoScan(start, end, audioSource, videoSource, m_rawList, progress);
        } else {
            // Also the path of the audio-video framework when useVideo is 0 or less. Offset 0.0
            // and scale 1.0 give this pass the whole progress range: halfway it reports 0.5, where
            // the audio pass inside AudioVideoScan, scaled by 0.25, reports 0.125.
            result = AudioScan(audioSource, start, end, m_rawList, progress, &timer, 0.0, 1.0);
        }
        // A scan that ends with an error leaves its list in m_rawList, but unscored.
        if (result) return result;
        ScoreRawData(m_rawList, m_framework);
        return nullptr;
    });
}

double CVornContentFinder::GetDefaultParameter() { return m_defaultParameter; }

// The size of the file SaveState writes: 4 bytes for the record size, then the records, so 10
// records of 40 bytes give 404. An empty list gives 4, no list 0. The product is formed in 64 bits
// and capped at the int32_t maximum.
int32_t CVornContentFinder::GetStateSize() {
    if (!m_rawList) return 0;
    const int64_t size = int64_t{m_rawList->GetCount()} * m_rawList->GetRecordSize() + 4;
    return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(size);
}

IZulError* CVornContentFinder::GetContent(double sensitivity, int32_t mode, IVornContentList** out) {
    const VornChar* const source = VORN_TEXT("CVornContentFinder::GetContent");
    return GuardError(source, [&]() -> IZulError* {
        if (!out) return MakeError(ErrInvalidArgument, source, VORN_TEXT("null pointer argument"));
        if (!HasFramework()) return MakeError(ErrInvalidState, source, VORN_TEXT("invalid context found"));
        if (!m_rawList) return MakeError(ErrInvalidState, source, VORN_TEXT("no content list found"));

        CAutoCleaner cleaner;
        auto* segments = new (std::nothrow) CVornList(sizeof(ContentSegment));
        if (!segments) return MakeError(ErrNoResource, source, VORN_TEXT("cannot create content list"));
        if (!cleaner.AddObjectOrRelease(segments)) {
            return MakeError(ErrNoResource, source, VORN_TEXT("cannot create content list"));
        }
        // Video thresholds run on a scale five times as wide, so the default 0.5 arrives there as
        // 2.5.
        IZulError* error = m_framework == FrameworkVideo
                               ? FindVideoSegments(m_rawList, segments, mode, sensitivity * 5.0)
                               : FindAudioSegments(m_rawList, segments, mode, sensitivity, m_framework);
        if (error) return error;
        // The content list takes its own reference on the segments, so it does not depend on the
        // one handled by the cleaner. *out is written only on success.
        auto* list = new (std::nothrow) CVornContentList(segments);
        if (!list) return MakeError(ErrNoResource, source, VORN_TEXT("cannot create content list"));
        *out = list;
        return nullptr;
    });
}

}  // namespace VornMultiZodivEruverter
