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
    constexpr int64_t k90s = 90 * kHnsPerSecond;
    constexpr int64_t k125s = 125 * kHnsPerSecond;
    constexpr int64_t k480s = 480 * kHnsPerSecond;
    constexpr int64_t k600s = 600 * kHnsPerSecond;
    if (duration < k90s) return 0.25f;
    if (duration <= k125s) return 0.5f;
    if (framework == FrameworkAudioVideo) return 1.0f;
    if (duration < k480s) return 1.0f;
    if (duration < k600s) return 0.5f;
    return 0.25f;
}

// A 0.25 rating spreads forward through following 0.5 ratings and back into
// one preceding 0.5, never into a 1.0.
void SmoothRatings(std::vector<ContentSegment>& segments) {
    for (size_t i = 1; i < segments.size(); ++i) {
        float& previous = segments[i - 1].value;
        float& current = segments[i].value;
        if (previous < 0.5f && current < 1.0f) current = previous;
        if (current < 0.5f && previous < 1.0f) previous = current;
    }
}

void MergeEqualNeighbours(const std::vector<ContentSegment>& segments, CVornList& output, int32_t framework) {
    output.Clear();
    if (segments.empty()) return;
    ContentSegment pending = segments.front();
    for (size_t i = 1; i < segments.size(); ++i) {
        const ContentSegment& segment = segments[i];
        if (segment.value == pending.value && (framework == FrameworkAudioVideo || pending.value < 0.5f)) {
            pending.end = segment.end;
        } else {
            output.Append(&pending, sizeof pending);
            pending = segment;
        }
    }
    output.Append(&pending, sizeof pending);
    output.BuildIndex();
}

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

    int64_t previousCut = ReadRecord<RawAudioRecord>(*raw, 0).time;
    for (int32_t i = 1; i < raw->GetCount(); ++i) {
        const RawAudioRecord record = ReadRecord<RawAudioRecord>(*raw, i);
        if (record.score <= threshold && TimeSpan(previousCut, record.time) > kHnsPerSecond) {
            const ContentSegment segment = MakeSegment(previousCut, record.time, 0.0f);
            working->Append(&segment, sizeof segment);
            previousCut = record.time;
        }
    }
    working->BuildIndex();

    std::vector<ContentSegment> segments(static_cast<size_t>(working->GetCount()));
    for (size_t i = 0; i < segments.size(); ++i) {
        segments[i] = ReadRecord<ContentSegment>(*working, static_cast<int32_t>(i));
        segments[i].value = DurationRating(TimeSpan(segments[i].start, segments[i].end), framework);
    }
    if (mode > 0) SmoothRatings(segments);
    for (size_t i = 0; i < segments.size(); ++i) {
        working->SetAt(static_cast<int32_t>(i), &segments[i], sizeof segments[i]);
    }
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
    constexpr int kGroupSlots = 16;
    struct GroupEntry {
        int32_t lastPicture;
        int32_t group;
    };
    GroupEntry groups[kGroupSlots] = {};
    int32_t groupsOpened = 0;

    // w[3..5]: the first three means of the segment being closed; w[0..2]:
    // the last three of an earlier group's segment.
    double w[6] = {};
    int32_t sinceCut = 0;
    int64_t segmentStart = ReadRecord<RawVideoRecord>(*raw, 0).time;
    auto meanAt = [raw](int32_t position) { return ReadRecord<RawVideoRecord>(*raw, position).mean; };

    for (int32_t i = 1; i < raw->GetCount(); ++i) {
        const RawVideoRecord record = ReadRecord<RawVideoRecord>(*raw, i);
        if (sinceCut < 3) w[3 + sinceCut] = record.mean;
        ++sinceCut;
        const bool cut = record.continuityError > threshold &&
                         static_cast<double>(record.time) - static_cast<double>(segmentStart) > 1000000.0;
        if (!cut) continue;

        float value = 0.0f;
        if (mode > 0) {
            int best = -1;
            double bestError = 0.0;
            const int32_t known = groupsOpened < kGroupSlots ? groupsOpened : kGroupSlots;
            for (int j = 0; j < known; ++j) {
                const int32_t last = groups[j].lastPicture;
                w[0] = meanAt(last - 2);
                w[1] = meanAt(last - 1);
                w[2] = meanAt(last);
                const double error = ContinuityPredictionError(w[0], w[1], w[2], w[3], w[4], w[5]);
                if (best < 0 || error < bestError) {
                    best = j;
                    bestError = error;
                }
            }
            if (best < 0 || bestError > threshold) {
                best = groupsOpened % kGroupSlots;
                groups[best].group = groupsOpened++;
            }
            groups[best].lastPicture = i - 1;
            value = static_cast<float>(groups[best].group);
        }
        const ContentSegment segment = MakeSegment(segmentStart, record.time, value);
        output->Append(&segment, sizeof segment);
        segmentStart = record.time;
        sinceCut = 1;
        w[3] = record.mean;
    }
    output->BuildIndex();
    return nullptr;
}

}  // namespace VornMultiZodivEruverter
