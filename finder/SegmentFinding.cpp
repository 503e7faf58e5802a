#include "finder/SegmentFinding.h"

#include <cstring>
#include <new>
#include <vector>

#include "component/AutoCleaner.h"
#include "platform/TimeMath.h"
#include "finder/ContinuityPredictionError.h"
#include "VornFinder.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar* const kAudioSource = VORN_TEXT("CVornContentFinder::FindAudioSegments");
const VornChar* const kVideoSource = VORN_TEXT("CVornContentFinder::FindVideoSegments");

// Segment ratings: advertising-like, clip, programme.
constexpr float kAdvertisingRating = 0.25f;
constexpr float kClipRating = 0.5f;
constexpr float kProgrammeRating = 1.0f;
// Audio segments shorter than this are advertising-like, up to the second
// length clips; audio alone rates longer ones as programme up to the third
// length, then as a clip up to the fourth, and beyond as a block of spots.
constexpr int64_t kShortestClipHns = 90 * kHnsPerSecond;
constexpr int64_t kLongestClipHns = 125 * kHnsPerSecond;
constexpr int64_t kLongestAudioProgrammeHns = 480 * kHnsPerSecond;
constexpr int64_t kLongestAudioClipRunHns = 600 * kHnsPerSecond;
// A cut closes a segment only after this much time since the last cut.
constexpr int64_t kMinAudioSegmentHns = kHnsPerSecond;
constexpr double kMinVideoSegmentHns = static_cast<double>(100 * kHnsPerMillisecond);
// Continuity across a cut is predicted from three means on either side.
constexpr int32_t kMeansPerSide = 3;
// Segments are compared with the latest segment of this many groups.
constexpr int32_t kGroupSlots = 16;

template <class Record>
Record ReadRecord(const CVornList& list, int32_t position) {
    Record record;
    if (!list.GetAt(position, &record, sizeof record)) std::memset(&record, 0, sizeof record);
    return record;
}

ContentSegment MakeSegment(int64_t start, int64_t end, float value) {
    ContentSegment segment;
    std::memset(&segment, 0, sizeof segment);
    segment.start = start;
    segment.end = end;
    segment.value = value;
    return segment;
}

float DurationRating(int64_t duration, int32_t framework) {
    if (duration < kShortestClipHns) return kAdvertisingRating;
    if (duration <= kLongestClipHns) return kClipRating;
    if (framework == FrameworkAudioVideo) return kProgrammeRating;
    if (duration < kLongestAudioProgrammeHns) return kProgrammeRating;
    if (duration < kLongestAudioClipRunHns) return kClipRating;
    return kAdvertisingRating;
}

// A 0.25 rating spreads forward through following 0.5 ratings and back into
// one preceding 0.5, never into a 1.0.
void SmoothRatings(std::vector<ContentSegment>& segments) {
    for (size_t i = 1; i < segments.size(); ++i) {
        float& previous = segments[i - 1].value;
        float& current = segments[i].value;
        if (previous < kClipRating && current < kProgrammeRating) current = previous;
        if (current < kClipRating && previous < kProgrammeRating) previous = current;
    }
}

void MergeEqualNeighbours(const std::vector<ContentSegment>& segments, CVornList& output, int32_t framework) {
    output.Clear();
    if (segments.empty()) return;
    ContentSegment pending = segments.front();
    for (size_t i = 1; i < segments.size(); ++i) {
        const ContentSegment& segment = segments[i];
        if (segment.value == pending.value && (framework == FrameworkAudioVideo || pending.value < kClipRating)) {
            pending.end = segment.end;
        } else {
            output.Append(&pending, sizeof pending);
            pending = segment;
        }
    }
    output.Append(&pending, sizeof pending);
    output.BuildIndex();
}

// A segment from the last cut to every record scoring at or below the
// threshold, once the segment is long enough; indexed.
void CutAtLowScores(const CVornList& raw, double threshold, CVornList& segments) {
    int64_t previousCut = ReadRecord<RawAudioRecord>(raw, 0).time;
    for (int32_t i = 1; i < raw.GetCount(); ++i) {
        const RawAudioRecord record = ReadRecord<RawAudioRecord>(raw, i);
        if (record.score <= threshold && TimeSpan(previousCut, record.time) > kMinAudioSegmentHns) {
            const ContentSegment segment = MakeSegment(previousCut, record.time, 0.0f);
            segments.Append(&segment, sizeof segment);
            previousCut = record.time;
        }
    }
    segments.BuildIndex();
}

// Rates every segment by its duration (mode 1 and above: smoothed) and
// writes the ratings back; returns the rated segments.
std::vector<ContentSegment> RateSegments(CVornList& list, int32_t mode, int32_t framework) {
    std::vector<ContentSegment> segments(static_cast<size_t>(list.GetCount()));
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i] = ReadRecord<ContentSegment>(list, static_cast<int32_t>(i));
        segments[i].value = DurationRating(TimeSpan(segments[i].start, segments[i].end), framework);
    }
    if (mode > 0) SmoothRatings(segments);
    for (size_t i = 0; i < segments.size(); ++i) {
        list.SetAt(static_cast<int32_t>(i), &segments[i], sizeof segments[i]);
    }
    return segments;
}

// The group of each closed video segment: a segment returns to the group
// whose latest segment's last three means predict its first three best,
// within the threshold; otherwise it opens a group, in one of 16 slots.
class CSegmentGroups {
public:
    explicit CSegmentGroups(const CVornList& raw) : m_raw(raw) {}

    // The group of the segment ending at picture `lastPicture` whose first
    // means are `opening`.
    float Assign(const double* opening, int32_t lastPicture, double threshold) {
        int best = -1;
        double bestError = 0.0;
        const int32_t known = m_opened < kGroupSlots ? m_opened : kGroupSlots;
        for (int j = 0; j < known; ++j) {
            const double error = PredictionError(m_slots[j].lastPicture, opening);
            if (best < 0 || error < bestError) {
                best = j;
                bestError = error;
            }
        }
        if (best < 0 || bestError > threshold) {
            best = m_opened % kGroupSlots;
            m_slots[best].group = m_opened++;
        }
        m_slots[best].lastPicture = lastPicture;
        return static_cast<float>(m_slots[best].group);
    }

private:
    struct Slot {
        int32_t lastPicture;
        int32_t group;
    };

    double MeanAt(int32_t position) const { return ReadRecord<RawVideoRecord>(m_raw, position).mean; }

    double PredictionError(int32_t last, const double* opening) const {
        return ContinuityPredictionError(MeanAt(last - 2), MeanAt(last - 1), MeanAt(last), opening[0], opening[1],
                                         opening[2]);
    }

    const CVornList& m_raw;
    Slot m_slots[kGroupSlots] = {};
    int32_t m_opened = 0;
};

}  // namespace

IZulError* FindAudioSegments(CVornList* raw, CVornList* output, int32_t mode, double threshold, int32_t framework) {
    if (!raw || !output) return MakeError(ErrInvalidArgument, kAudioSource, VORN_TEXT("Null pointer argument"));
    if (raw->GetRecordSize() != static_cast<int32_t>(sizeof(RawAudioRecord)) ||
        output->GetRecordSize() != static_cast<int32_t>(sizeof(ContentSegment))) {
        return MakeError(ErrInvalidArgument, kAudioSource, VORN_TEXT("invalid lists"));
    }
    if (raw->GetCount() < 2) return MakeError(ErrInvalidArgument, kAudioSource, VORN_TEXT("invalid audio gap list"));

    CAutoCleaner cleaner;
    CVornList* working = output;
    if (mode > 1) {
        working = new (std::nothrow) CVornList(sizeof(ContentSegment));
        if (working && !cleaner.AddObject(working)) {
            working->Release();
            working = nullptr;
        }
        if (!working) {
            return MakeError(ErrNoResource, VORN_TEXT("CVornConentFinder::FindAudioSegments"),
                             VORN_TEXT("cannot create audio segment list"));
        }
    }

    CutAtLowScores(*raw, threshold, *working);
    const std::vector<ContentSegment> segments = RateSegments(*working, mode, framework);
    if (mode >= 2) MergeEqualNeighbours(segments, *output, framework);
    return nullptr;
}

IZulError* FindVideoSegments(CVornList* raw, CVornList* output, int32_t mode, double threshold) {
    if (!raw || !output) return MakeError(ErrInvalidArgument, kVideoSource, VORN_TEXT("Null pointer argument"));
    if (raw->GetRecordSize() != static_cast<int32_t>(sizeof(RawVideoRecord)) ||
        output->GetRecordSize() != static_cast<int32_t>(sizeof(ContentSegment))) {
        return MakeError(ErrInvalidArgument, kVideoSource, VORN_TEXT("invalid lists"));
    }
    if (raw->GetCount() < 2) return MakeError(ErrInvalidArgument, kVideoSource, VORN_TEXT("invalid frame list"));

    output->Clear();
    CSegmentGroups groups(*raw);
    // The first three means of the segment being closed (of an earlier
    // segment where this one is shorter).
    double opening[kMeansPerSide] = {};
    int32_t sinceCut = 0;
    int64_t segmentStart = ReadRecord<RawVideoRecord>(*raw, 0).time;
    for (int32_t i = 1; i < raw->GetCount(); ++i) {
        const RawVideoRecord record = ReadRecord<RawVideoRecord>(*raw, i);
        if (sinceCut < kMeansPerSide) opening[sinceCut] = record.mean;
        ++sinceCut;
        const bool cut = record.continuityError > threshold &&
                         static_cast<double>(record.time) - static_cast<double>(segmentStart) > kMinVideoSegmentHns;
        if (!cut) continue;

        const float value = mode > 0 ? groups.Assign(opening, i - 1, threshold) : 0.0f;
        const ContentSegment segment = MakeSegment(segmentStart, record.time, value);
        output->Append(&segment, sizeof segment);
        segmentStart = record.time;
        sinceCut = 1;
        opening[0] = record.mean;
    }
    output->BuildIndex();
    return nullptr;
}

}  // namespace VornMultiZodivEruverter
