/*
 * Turns an audio source into energy records and tempo segments, then picks beats from those
 * records on request. AnalyzeSource must succeed in producing records before DetectBeats can work;
 * DetectBeats may then be repeated with other sensitivities without parsing again. Both return
 * null for success, and the getters read the stored results by index.
 */
#include "beat/BeatDetector.h"

#include "component/Boundary.h"
#include "platform/DebugOutput.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {

CVornBeatDetector::CVornBeatDetector() : CRefCounted(0) {}

CVornBeatDetector::~CVornBeatDetector() = default;

IZulError* CVornBeatDetector::AnalyzeSource(const void* source, uint32_t option, int64_t start, int64_t end,
                                            IProgressCallback* progress) {
    const VornChar* const where = VORN_TEXT("CVornBeatDetector::AnalyzeSource");
    return GuardError(where, [&]() -> IZulError* {
        if (!source) {
            return MakeError(ErrInvalidArgument, where, VORN_TEXT("no source set"));
        }
        if (IZulError* error = m_audioData.ParseSource(source, option, start, end, progress)) {
            VornPlatform::DebugOutput(VORN_TEXT("Error.."));
            // Source and message may each be null, so an empty text stands in for the output.
            VornPlatform::DebugOutput(error->GetSource() ? error->GetSource() : VORN_TEXT(""));
            VornPlatform::DebugOutput(error->GetMessage() ? error->GetMessage() : VORN_TEXT(""));
            return error;
        }
        // Its false result is not an error here: with 1000 records, fewer than the 1024 needed,
        // the segments are empty and null is returned. Beats of an earlier detection stay until
        // DetectBeats runs.
        AnalyzeTempo(m_audioData, m_tempoSegments);
        return nullptr;
    });
}

IZulError* CVornBeatDetector::DetectBeats(double sensitivity) {
    const VornChar* const where = VORN_TEXT("CVornBeatDetector::DetectBeats");
    return GuardError(where, [&]() -> IZulError* {
        if (m_audioData.Records().empty()) {
            return MakeError(ErrInvalidState, where, VORN_TEXT("no audio data available"));
        }
        // Also rewrites the records' local means. A sensitivity of 0.5 asks for energy above 1.5 *
        // 1.5 = 2.25 times the mean.
        PickBeats(m_audioData, sensitivity, m_beats);
        return nullptr;
    });
}

int32_t CVornBeatDetector::GetBeatCount() { return static_cast<int32_t>(m_beats.size()); }

int64_t CVornBeatDetector::GetBeatTime(int32_t index) {
    if (index < 0 || index >= GetBeatCount()) return -1;
    return m_beats[index].time;
}

float CVornBeatDetector::GetBeatStrength(int32_t index) {
    // A picked beat's strength is above 0, so -1 can only mean a bad index.
    if (index < 0 || index >= GetBeatCount()) return -1.0f;
    return m_beats[index].strength;
}

int32_t CVornBeatDetector::GetTempoSegmentCount() { return static_cast<int32_t>(m_tempoSegments.size()); }

bool CVornBeatDetector::GetTempoSegment(int32_t index, int64_t* start, int64_t* end, float* tempo) {
    // A bad index leaves the out values untouched.
    if (index < 0 || index >= GetTempoSegmentCount()) return false;
    const TempoSegment& segment = m_tempoSegments[index];
    if (start) *start = segment.start;
    if (end) *end = segment.end;
    if (tempo) *tempo = segment.tempo;
    return true;
}

}  // namespace VornMultiZodivEruverter
