/*
 * Turns the recorded minimum audio levels into a list of content segments. Detect derives a pause
 * threshold from the AudioSeparator record, cuts the level course into alternating loud and quiet
 * pieces, dissolves the short ones and then, depending on the flags, joins long pieces across
 * continuous video and rates the results by duration. The stages pass vectors of AudioSegment
 * along, and m_segments is filled only at the end. The order matters: dissolving needs at least
 * two pieces, and rating has to see the lengths left after joining.
 */
#include "detectors/ContentDetector.h"

#include <new>

#include "platform/TimeMath.h"
#include "platform/Trace.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

constexpr int64_t kShortPiece = kHnsPerSecond;               // pieces of 1 s or less dissolve
constexpr int64_t kLongPiece = 60 * kHnsPerSecond;           // continuity is checked for longer ones
constexpr int64_t kContinuityWindow = 5 * kHnsPerSecond;     // +- around a cut
constexpr int64_t kCommercialShort = 90 * kHnsPerSecond;
constexpr int64_t kCommercialLong = 120 * kHnsPerSecond;
constexpr int64_t kClipLong = 360 * kHnsPerSecond;
constexpr int64_t kClipVeryLong = 600 * kHnsPerSecond;
// Ratings by duration: a spot, a clip, programme.
constexpr double kSpotRating = 0.25;
constexpr double kClipRating = 0.5;
constexpr double kProgrammeRating = 0.75;
// Pauses lie below this multiple of sensitivity times the separating level.
constexpr double kPauseLevelFactor = 2.0;
// A cut is continuous when the product of the continuity values around it exceeds this.
constexpr double kContinuousProduct = 0.5;

int64_t Duration(const AudioSegment& segment) { return TimeSpan(segment.start, segment.end); }
// JoinContinuous collapses an absorbed piece to start == end instead of erasing it, so indexes
// into the vector stay valid; rating and publishing skip it through this test.
bool IsEmpty(const AudioSegment& segment) { return segment.end <= segment.start; }
bool IsLong(const AudioSegment& segment) { return Duration(segment) > kShortPiece; }

int Bit(uint32_t flags, uint32_t bit) { return (flags & bit) != 0 ? 1 : 0; }

void TraceFlags(uint32_t flags) {
    VornPlatform::Trace("flags : %x \n", flags);
    VornPlatform::Trace("check logo       : %x \n", Bit(flags, kContentCheckLogo));
    VornPlatform::Trace("check bounding box : %x \n", Bit(flags, kContentCheckBoundingBox));
    VornPlatform::Trace("use beat         : %x \n", Bit(flags, kContentUseBeat));
    VornPlatform::Trace("use density separator : %x \n", Bit(flags, kContentUseDensitySeparator));
    VornPlatform::Trace("add commercial rating : %x \n", Bit(flags, kContentAddCommercialRating));
    VornPlatform::Trace("add clip rating       : %x \n", Bit(flags, kContentAddClipRating));
}

// The level below which the audio pauses.
double PauseThreshold(const AudioSeparator& separator, double sensitivity, uint32_t flags) {
    VornPlatform::Trace("separator : %.3f, %.3f, sensitivity: %.3f \n", static_cast<double>(separator.meanLevel),
                        static_cast<double>(separator.separator), sensitivity);
    const double level = (flags & kContentUseDensitySeparator) ? separator.separator : separator.meanLevel;
    // At the default sensitivity of 0.5 the factor cancels out: 2.0 * 0.5 * 0.04 gives 0.04, the
    // chosen level itself.
    return kPauseLevelFactor * sensitivity * level;
}

// Spots, clips and programme by duration; with kContentAddClipRating long
// segments count as clips and very long ones as spots.
void RateByDuration(std::vector<AudioSegment>& segments, uint32_t flags) {
    for (AudioSegment& segment : segments) {
        if (IsEmpty(segment)) continue;
        const int64_t d = Duration(segment);
        // Exactly 90 s already rates as a clip, and exactly 120 s as programme.
        segment.rating = d < kCommercialShort ? kSpotRating : d < kCommercialLong ? kClipRating : kProgrammeRating;
        if (flags & kContentAddClipRating) {
            // The order of these two tests counts: 700 s passes both and ends at 0.25, 400 s stops
            // at 0.5, and 300 s keeps its 0.75.
            if (d > kClipLong) segment.rating = kClipRating;
            if (d > kClipVeryLong) segment.rating = kSpotRating;
        }
    }
}

}  // namespace

void CContentDetector::SegmentAtPauses(double threshold, std::vector<AudioSegment>& pieces) {
    const int32_t n = m_bag->GetValueCount(MinAudioLevel::kTypeId);
    // The first piece starts at time 0, not at the first record's time, and keeps a startLevel of
    // 0.0.
    AudioSegment current = {0, 0, 0, 0.0, 0.0, 0.0, false};
    bool currentLoud = true;
    bool counted = false;
    int64_t lastTime = 0;
    for (int32_t i = 0; i < n; ++i) {
        MinAudioLevel record;
        if (!ReadRecord(m_bag, i, &record)) continue;
        const int64_t t = record.time;
        const double v = record.level;
        // Record 0 counts as loud whatever its level, which agrees with the initial currentLoud,
        // so it never closes a piece.
        const bool loud = v > threshold || i == 0;
        if (loud != currentLoud) {
            current.end = t;
            pieces.push_back(current);
            current = {t, 0, 0, v, 0.0, 0.0, false};
            currentLoud = loud;
            counted = false;
        }
        // The record that opens a piece finds counted false and so sets minTime too; later only a
        // strictly quieter one replaces it, so the earliest of equal minima stays.
        if (!counted || v < current.minLevel) {
            current.minLevel = v;
            current.minTime = t;
        }
        counted = true;
        lastTime = t;
    }
    if (counted) {
        current.end = lastTime;
        pieces.push_back(current);
    }
}

// Needs at least two pieces, which Detect ensures. `pending` is the last piece kept but not yet
// written, because its end may still move; `b` is the piece being judged and `c` its successor.
void CContentDetector::RemoveShortPieces(const std::vector<AudioSegment>& pieces, std::vector<AudioSegment>& result) {
    AudioSegment pending = pieces[0];
    AudioSegment b = pieces[1];
    for (size_t i = 2; i < pieces.size(); ++i) {
        AudioSegment c = pieces[i];
        if (IsLong(b)) {
            result.push_back(pending);
            pending = b;
        } else {
            // The two neighbours meet at the quietest record of the short piece. With pieces 0-10
            // s, 10-10.5 s (quietest at 10.2 s) and 10.5-20 s, the result is 0-10.2 s and 10.2-20
            // s.
            pending.end = b.minTime;
            c.start = b.minTime;
            c.startLevel = b.minLevel;
            // The successor now covers that quietest record, so its minimum must include it; if
            // the successor is short as well, it is split at this minimum in the next round.
            if (c.minLevel > b.minLevel) {
                c.minLevel = b.minLevel;
                c.minTime = b.minTime;
            }
        }
        b = c;
    }
    if (IsLong(b)) {
        result.push_back(pending);
        result.push_back(b);
    } else {
        // A short last piece has no successor to share with, so the pending piece takes all of it.
        pending.end = b.end;
        result.push_back(pending);
    }
}

template <class T>
bool CContentDetector::IsContinuousAt(int64_t time, uint32_t flags, const AudioSegment* traced) {
    const int64_t begin = TimeSum(time, -kContinuityWindow);
    const int64_t end = TimeSum(time, kContinuityWindow);
    VornPlatform::Trace("seek for %.3f \n", HnsToSeconds(begin));
    const int32_t count = m_bag->GetValueCount(T::kTypeId);
    int32_t lo = 0;
    int32_t hi = count - 1;
    // Bisection relies on record times ascending. It stops with up to two steps between lo and hi,
    // close to the start of the window, not at an exact match.
    while (hi - lo > 2) {
        const int32_t mid = lo + (hi - lo) / 2;
        T probe;
        ReadRecord(m_bag, mid, &probe);
        if (probe.time < begin) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    int32_t k = (lo + hi) / 2;
    if (traced) VornPlatform::Trace("segment : [%.3f %.3f ]\n", HnsToSeconds(traced->start), HnsToSeconds(traced->end));
    T record;
    ReadRecord(m_bag, k, &record);
    double p = 1.0;
    // The record at the starting k supplies only its time; multiplication begins with the next
    // one. The first record at or past `end` is still multiplied in before the loop stops.
    while (record.time < end && k + 1 < count) {
        ++k;
        ReadRecord(m_bag, k, &record);
        VornPlatform::Trace("%.3f : %.3f %.3f \n", HnsToSeconds(record.time), record.logoMatch, record.boxSimilarity);
        if (flags & kContentCheckLogo) p *= record.logoMatch;
        if (flags & kContentCheckBoundingBox) p *= record.boxSimilarity;
    }
    // Many slightly imperfect records add up: six values of 0.9 give 0.53 and pass, seven give
    // 0.48 and fail. If no record was multiplied, p stays 1.0 and the cut counts as continuous.
    const bool continuous = p > kContinuousProduct;
    VornPlatform::Trace("probability : %.3f \n", p);
    VornPlatform::Trace("Is Continuous : %d \n", continuous ? 1 : 0);
    return continuous;
}

// Takes the longest unused piece above 60 s, tries to extend it at both ends, and repeats until
// none is left. Each join empties one more piece and a round without a join leaves its piece used,
// so the loop ends.
void CContentDetector::JoinContinuous(std::vector<AudioSegment>& pieces, uint32_t flags) {
    for (;;) {
        VornPlatform::Trace("*** seek for unused segment with maximum duration **** \n");
        size_t chosen = pieces.size();
        int64_t longest = kLongPiece;
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].used && Duration(pieces[i]) > longest) {
                longest = Duration(pieces[i]);
                chosen = i;
            }
        }
        if (chosen == pieces.size()) return;
        AudioSegment x = pieces[chosen];
        x.used = true;

        if (IsContinuousAt<SmoothedBackwardVideoContinuity>(x.end, flags, &x)) {
            // Collapsed neighbours are passed over to reach the next piece that still has content.
            // That piece may be short or already used; neither keeps it from being absorbed.
            for (size_t j = chosen + 1; j < pieces.size(); ++j) {
                if (IsEmpty(pieces[j])) continue;
                x.end = pieces[j].end;
                pieces[j].end = pieces[j].start;
                // Only a real join makes the segment eligible again, so the stage ends.
                x.used = false;
                break;
            }
        }
        if (IsContinuousAt<SmoothedForwardVideoContinuity>(x.start, flags, nullptr)) {
            // The list's first segment is never joined this way.
            for (size_t j = chosen; j-- > 1;) {
                if (IsEmpty(pieces[j])) continue;
                x.start = pieces[j].start;
                pieces[j].start = pieces[j].end;
                x.used = false;
                break;
            }
        }
        pieces[chosen] = x;
    }
}

HResult CContentDetector::Detect(double sensitivity, uint32_t flags) {
    if (!m_bag) return VornCom::kEUnexpected;
    TraceFlags(flags);
    // Clearing before the record checks means that the failures below leave an empty list, not the
    // segments of an earlier run.
    m_segments.Clear();

    const int32_t n = m_bag->GetValueCount(MinAudioLevel::kTypeId);
    if (n <= 1) return VornCom::kEUnexpected;
    AudioSeparator separator;
    if (!ReadRecord(m_bag, 0, &separator)) return VornCom::kEUnexpected;
    const double threshold = PauseThreshold(separator, sensitivity, flags);

    std::vector<AudioSegment> pieces;
    std::vector<AudioSegment> segments;
    try {
        SegmentAtPauses(threshold, pieces);
        // RemoveShortPieces reads pieces[0] and pieces[1] unconditionally, so shorter lists must
        // leave here.
        if (pieces.size() <= 1) {
            PublishSinglePiece(pieces);
            return VornCom::kSOk;
        }
        RemoveShortPieces(pieces, segments);
    } catch (const std::bad_alloc&) {
        return VornCom::kEOutOfMemory;
    }

    // Joining and rating edit the segments in place and never grow the vector, so they can stay
    // outside the try block.
    if (flags & (kContentCheckLogo | kContentCheckBoundingBox)) JoinContinuous(segments, flags);
    const bool rate = (flags & (kContentAddCommercialRating | kContentAddClipRating)) != 0;
    if (rate) RateByDuration(segments, flags);
    Publish(segments, rate);
    return VornCom::kSOk;
}

// Without a pause the one piece (or an empty segment) is the result.
void CContentDetector::PublishSinglePiece(const std::vector<AudioSegment>& pieces) {
    DetectedSegment only = {0, 0, 0.0};
    if (!pieces.empty()) {
        only.start = pieces[0].start;
        only.stop = pieces[0].end;
    }
    Append(only);
    m_segments.BuildIndex();
}

// The segments that are not empty, valued by their rating or, unrated, by
// the level they start with.
void CContentDetector::Publish(const std::vector<AudioSegment>& segments, bool rated) {
    m_segments.Clear();
    for (const AudioSegment& segment : segments) {
        if (IsEmpty(segment)) continue;
        const DetectedSegment out = {segment.start, segment.end, rated ? segment.rating : segment.startLevel};
        Append(out);
    }
    m_segments.BuildIndex();
}

}  // namespace VornMultiZodivEruverter
