/*
 * Turns the black runs, quiet runs and per-second features of one recording into breaks, spots and
 * programme parts, each with a confidence. Judge hands the work to a short-lived object that cuts
 * the recording into stretches at its separators, picks a first guess at the programme, then
 * alternates between building a profile from that guess and scoring and labelling the stretches
 * against it. The labels of one round become the reference of the next, until they repeat, the
 * programme grows too short or the rounds run out. The final labels are then smoothed by length
 * and written out as result spans. Stretches and separators are shared by all steps, so the
 * cutting has to come first.
 */
#include "analysis/breaks/BreakJudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace vorn::analysis::breaks {

namespace {

// One separator between stretches: where the recording is cut, and how
// strong the evidence for a cut is (black and quiet together beat either).
struct Separator {
    Hns cut = 0;
    // Used as a bit set: merging runs ORs their kinds, so black joined with quiet gives 3.
    int kinds = 0;  // 1 black, 2 quiet, 3 both
    Hns length = 0;
};

// The number of kinds decides before the length: black with quiet for 0.3 s beats black alone for
// 5 s. Equal separators are stronger in neither direction, which the caller's tie handling depends
// on.
bool Stronger(const Separator& a, const Separator& b) {
    const int na = (a.kinds & 1) + ((a.kinds >> 1) & 1);
    const int nb = (b.kinds & 1) + ((b.kinds >> 1) & 1);
    if (na != nb) return na > nb;
    return a.length > b.length;
}

// Piece of the recording between two cuts. The cutting fills the times and the range of seconds;
// score, margin and advertising are overwritten in every labelling round.
struct Stretch {
    Hns start = 0;
    Hns end = 0;
    size_t firstSecond = 0;  // seconds [firstSecond, lastSecond) describe it
    size_t lastSecond = 0;
    double score = 0;
    double margin = 0;  // best labelling as advertising minus best as programme
    bool advertising = false;
    double Seconds() const { return ToSeconds(end - start); }
};

// What the programme looks like, from its reference seconds.
struct Profile {
    std::vector<int> logoMask;  // grid points of the logo; empty when unusable
    std::vector<int> logoBackground;  // the other points of the corners holding the logo
    // Top, bottom, left, right in pixels, the order in which Aggregate fills its bars too; Score
    // compares the two index by index.
    int bars[4] = {0, 0, 0, 0};
    bool framed = false;        // letterbox or pillarbox
    bool hasLoudness = false;
    double loudnessDb = 0;
    double cutRate = 0;         // cuts per second
};

// Reorders the caller's vector. An even count gives the upper of the two middle values, so 1, 2,
// 3, 4 gives 3; an empty vector gives -1, the same mark SecondFeatures uses for unknown bars.
double Median(std::vector<int>& v) {
    if (v.empty()) return -1;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + mid, v.end());
    return v[mid];
}

// Maps log-odds to a probability: 0 gives 0.5, 2 gives about 0.88, -2 about 0.12.
double Logistic(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Length shared by two time ranges; ranges that are apart would give a negative difference and are
// raised to 0.
double Overlap(Hns a0, Hns a1, Hns b0, Hns b1) {
    return std::max<double>(0.0, static_cast<double>(std::min(a1, b1) - std::max(a0, b0)));
}

// Working state for judging one recording. Run is meant for a single call per object, because
// FindStretches appends to the vectors without clearing them.
class Judgement {
public:
    Judgement(const BreakOptions& o, const BreakEvidence& e, const ComponentSegments& c) : o_(o), e_(e), c_(c) {}

    BreakResult Run();

private:
    void FindStretches();
    Profile Reference(const std::vector<bool>& use) const;
    std::vector<bool> LogoSeed() const;
    double Score(const Stretch& s, const Profile& p) const;
    void Label();
    void Aggregate(const Stretch& s, int bars[4], double& loudnessDb, bool& hasLoudness, double& cutRate, int& seconds) const;

    // References, not copies: options, evidence and segments have to outlive this object.
    const BreakOptions& o_;
    const BreakEvidence& e_;
    const ComponentSegments& c_;
    std::vector<Stretch> stretches_;
    std::vector<Separator> separators_;  // separators_[i] lies between stretches i and i + 1
};

// Builds stretches that cover the recording without gaps, from 0 to its duration, with one
// separator fewer than stretches.
void Judgement::FindStretches() {
    struct Run {
        Span span;
        int kind;
    };
    std::vector<Run> runs;
    const Hns maxSeparator = FromSeconds(o_.maxSeparator);
    for (const Span& b : e_.blackRuns) {
        const Hns len = b.end - b.start;
        // The limits apply to each run before merging. A run longer than maxSeparator is dropped
        // whole, so it causes no cut, while a merged separator may still grow beyond that limit.
        if (len >= FromSeconds(o_.minBlack) && len <= maxSeparator) runs.push_back({b, 1});
    }
    for (const Span& q : e_.quietRuns) {
        const Hns len = q.end - q.start;
        if (len >= FromSeconds(o_.minQuiet) && len <= maxSeparator) runs.push_back({q, 2});
    }
    // Black and quiet runs were appended one list after the other; the merge below looks only at
    // the last merged run and therefore needs them ordered by start.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.span.start < b.span.start; });

    const Hns join = FromSeconds(o_.separatorJoin);
    std::vector<Run> merged;
    for (const Run& r : runs) {
        if (!merged.empty() && r.span.start <= merged.back().span.end + join) {
            // The later run may lie inside the earlier one, hence the maximum. With separatorJoin
            // 0.5, black 100.0 to 100.4 s and quiet 100.6 to 101.0 s become one separator of kind
            // 3 from 100.0 to 101.0 s, cut at 100.5 s.
            merged.back().span.end = std::max(merged.back().span.end, r.span.end);
            merged.back().kind |= r.kind;
        } else {
            merged.push_back(r);
        }
    }

    Hns start = 0;
    for (const Run& r : merged) {
        // A run at the recording's very start or end separates nothing.
        if (r.span.start <= join || r.span.end >= e_.duration - join) continue;
        const Hns cut = (r.span.start + r.span.end) / 2;
        // Keeps cuts strictly rising, so that no stretch has zero length.
        if (cut <= start) continue;
        stretches_.push_back({start, cut});
        separators_.push_back({cut, r.kind, r.span.end - r.span.start});
        start = cut;
    }
    // Added even when nothing was cut, so there is at least one stretch; Label counts on that when
    // it reads index n - 1.
    stretches_.push_back({start, e_.duration});

    const size_t n = e_.seconds.size();
    for (Stretch& s : stretches_) {
        // The start is rounded up and the end down, so that only seconds wholly inside the stretch
        // describe it and none is shared with a neighbour: 10.4 to 15.7 s uses seconds 11 to 14.
        size_t first = static_cast<size_t>((s.start + kHnsPerSecond - 1) / kHnsPerSecond);
        size_t last = static_cast<size_t>(s.end / kHnsPerSecond);
        if (last <= first) {
            // No whole second fits, so the one holding the middle stands in: 10.4 to 10.9 s uses
            // second 10, although part of it belongs to a neighbour.
            first = static_cast<size_t>((s.start + s.end) / 2 / kHnsPerSecond);
            last = first + 1;
        }
        // The feature rows may end before the duration does; clamping keeps the indexes valid and
        // can leave an empty range, which then counts as a stretch without pictures or audio.
        s.firstSecond = std::min(first, n);
        s.lastSecond = std::min(last, n);
    }
}

// Pools the seconds of all stretches marked in use into one profile, so a long stretch weighs more
// than a short one. Without picture seconds the logo lists stay empty and the bars 0; without
// audio hasLoudness stays false.
Profile Judgement::Reference(const std::vector<bool>& use) const {
    Profile p;
    std::vector<int> bars[4];
    std::vector<int> onCount(kLogoPoints, 0);
    int pictureSeconds = 0;
    double power = 0;
    int audioSeconds = 0;
    int cuts = 0;
    for (size_t i = 0; i < stretches_.size(); ++i) {
        if (!use[i]) continue;
        for (size_t k = stretches_[i].firstSecond; k < stretches_[i].lastSecond; ++k) {
            const SecondFeatures& s = e_.seconds[k];
            // A second with only black pictures has bars of -1 and would distort the medians, so
            // it is left out of the logo count and cut rate as well.
            if (s.pictures > 0) {
                ++pictureSeconds;
                cuts += s.cuts;
                bars[0].push_back(s.barTop);
                bars[1].push_back(s.barBottom);
                bars[2].push_back(s.barLeft);
                bars[3].push_back(s.barRight);
                for (int j = 0; j < kLogoPoints; ++j) onCount[j] += s.stableEdges[j];
            }
            if (s.hasAudio) {
                // Loudness is averaged as power, not in decibels: -10 dB and -20 dB give 0.1 and
                // 0.01, mean 0.055, which is about -12.6 dB instead of -15.
                power += std::pow(10.0, s.loudnessDb / 10.0);
                ++audioSeconds;
            }
        }
    }
    if (pictureSeconds > 0) {
        // The median keeps a few dark or oddly framed seconds from moving the programme's bars.
        for (int b = 0; b < 4; ++b) p.bars[b] = static_cast<int>(Median(bars[b]));
        const double tolH = o_.frameTolerance * e_.height;
        const double tolW = o_.frameTolerance * e_.width;
        // Opposite bars are added before the comparison: at height 1000 and tolerance 0.04, bars
        // of 30 and 30 make 60, above 40, and count as a frame although neither does alone.
        p.framed = p.bars[0] + p.bars[1] > tolH || p.bars[2] + p.bars[3] > tolW;
        p.cutRate = static_cast<double>(cuts) / pictureSeconds;
        // Points on the edge of the programme's own bars are its frame, not a logo.
        auto nearBarEdge = [&](int j) {
            const int x = e_.logoX[j];
            const int y = e_.logoY[j];
            if (p.bars[0] > 0 && std::abs(y - p.bars[0]) <= tolH) return true;
            if (p.bars[1] > 0 && std::abs(y - (e_.height - p.bars[1])) <= tolH) return true;
            if (p.bars[2] > 0 && std::abs(x - p.bars[2]) <= tolW) return true;
            if (p.bars[3] > 0 && std::abs(x - (e_.width - p.bars[3])) <= tolW) return true;
            return false;
        };
        // With logoMaskShare 0.8 and 100 picture seconds a point needs a stable edge in 80 of
        // them. The points are added in rising index order, which the background loop below needs.
        for (int j = 0; j < kLogoPoints; ++j)
            if (onCount[j] >= o_.logoMaskShare * pictureSeconds && !nearBarEdge(j)) p.logoMask.push_back(j);
        // With too few points the mask is emptied; no corner is then marked, the background stays
        // empty too, and Score skips the logo evidence.
        if (static_cast<int>(p.logoMask.size()) < o_.minLogoPoints) p.logoMask.clear();
        constexpr int perCorner = kLogoColumns * kLogoRows;
        bool logoCorner[kLogoCorners] = {};
        for (int j : p.logoMask) logoCorner[j / perCorner] = true;
        size_t m = 0;
        for (int j = 0; j < kLogoPoints; ++j) {
            // Walks the sorted mask alongside the index, so that mask points are kept out of the
            // background without a search for each point.
            if (m < p.logoMask.size() && p.logoMask[m] == j) {
                ++m;
                continue;
            }
            if (logoCorner[j / perCorner] && !nearBarEdge(j)) p.logoBackground.push_back(j);
        }
    }
    if (audioSeconds > 0) {
        p.hasLoudness = true;
        // The lower limit of 1e-12 equals -120 dB, the level of kSilenceFloorDb, and keeps the
        // logarithm finite for zero power.
        p.loudnessDb = 10.0 * std::log10(std::max(power / audioSeconds, 1e-12));
    }
    return p;
}

// Without long stretches: grid points with a stable edge in logoSeedShare of
// the recording's seconds that come and go together are taken for the logo;
// the stretches showing most of them are the first reference. Without such
// points the whole recording is.
std::vector<bool> Judgement::LogoSeed() const {
    const size_t n = stretches_.size();
    std::vector<int> onCount(kLogoPoints, 0);
    int pictureSeconds = 0;
    for (const SecondFeatures& s : e_.seconds) {
        if (s.pictures == 0) continue;
        ++pictureSeconds;
        for (int j = 0; j < kLogoPoints; ++j) onCount[j] += s.stableEdges[j];
    }
    std::vector<int> candidates;
    for (int j = 0; j < kLogoPoints; ++j)
        if (pictureSeconds > 0 && onCount[j] >= o_.logoSeedShare * pictureSeconds) candidates.push_back(j);
    // Marking every stretch makes the whole recording the reference.
    if (static_cast<int>(candidates.size()) < o_.minLogoPoints) return std::vector<bool>(n, true);

    std::vector<bool> use(n, false);
    double seconds = 0;
    for (size_t i = 0; i < n; ++i) {
        int shown = 0;
        int total = 0;
        for (size_t k = stretches_[i].firstSecond; k < stretches_[i].lastSecond; ++k) {
            const SecondFeatures& s = e_.seconds[k];
            if (s.pictures == 0) continue;
            ++total;
            int on = 0;
            // A second shows the mark when at least half of the candidates have an edge: 3 of 6
            // suffice. The stretch itself needs more than half of its picture seconds, so 2 of 4
            // do not.
            for (int j : candidates) on += s.stableEdges[j];
            shown += 2 * on >= static_cast<int>(candidates.size());
        }
        use[i] = total > 0 && 2 * shown > total;
        if (use[i]) seconds += stretches_[i].Seconds();
    }
    // Too little material for a profile, so the choice is given up in favour of the whole
    // recording.
    if (seconds < o_.minReference) return std::vector<bool>(n, true);
    return use;
}

// Summarises one stretch by the same rules as Reference, so that both sides of each comparison in
// Score are measured alike. seconds counts only seconds with pictures; when it is 0 the bars are
// -1, and when hasLoudness is false the loudness of 0 means nothing, so callers must test both
// first.
void Judgement::Aggregate(const Stretch& s, int bars[4], double& loudnessDb, bool& hasLoudness, double& cutRate,
                          int& seconds) const {
    std::vector<int> b[4];
    double power = 0;
    int audio = 0;
    int cuts = 0;
    seconds = 0;
    for (size_t k = s.firstSecond; k < s.lastSecond; ++k) {
        const SecondFeatures& f = e_.seconds[k];
        if (f.pictures > 0) {
            ++seconds;
            cuts += f.cuts;
            b[0].push_back(f.barTop);
            b[1].push_back(f.barBottom);
            b[2].push_back(f.barLeft);
            b[3].push_back(f.barRight);
        }
        if (f.hasAudio) {
            power += std::pow(10.0, f.loudnessDb / 10.0);
            ++audio;
        }
    }
    for (int i = 0; i < 4; ++i) bars[i] = static_cast<int>(Median(b[i]));
    hasLoudness = audio > 0;
    loudnessDb = hasLoudness ? 10.0 * std::log10(std::max(power / audio, 1e-12)) : 0.0;
    cutRate = seconds > 0 ? static_cast<double>(cuts) / seconds : 0.0;
}

// Sums the evidence as log-odds, positive for advertising. Evidence that is missing on either side
// adds nothing instead of counting against a label.
double Judgement::Score(const Stretch& s, const Profile& p) const {
    double score = 0;
    const double length = s.Seconds();
    // With the default options 120 s gives -4, 30 s gives +0.5, and a fragment of 3 s leaves the
    // score unchanged.
    if (length > o_.maxSpot)
        score -= o_.longStretchWeight;
    else if (length >= o_.minSpot)
        score += o_.spotLengthWeight;

    int bars[4];
    double loudnessDb = 0;
    bool hasLoudness = false;
    double cutRate = 0;
    int pictureSeconds = 0;
    Aggregate(s, bars, loudnessDb, hasLoudness, cutRate, pictureSeconds);

    if (pictureSeconds > 0 && !p.logoMask.empty()) {
        // Share of the points that show a stable edge, over the stretch.
        auto shownShare = [&](const std::vector<int>& points) {
            if (points.empty()) return 0.0;
            int on = 0;
            for (size_t k = s.firstSecond; k < s.lastSecond; ++k) {
                const SecondFeatures& f = e_.seconds[k];
                if (f.pictures == 0) continue;
                for (int j : points) on += f.stableEdges[j];
            }
            return static_cast<double>(on) / (static_cast<double>(pictureSeconds) * points.size());
        };
        // The logo counts as far as it stands out from its corners: a still
        // picture full of edges shows every mask point and proves nothing.
        const double background = shownShare(p.logoBackground);
        // Rescales the mask share so that the background level becomes 0 and full visibility 1:
        // mask 0.9 over background 0.2 gives 0.7 / 0.8 = 0.875. A background of 1 would divide by
        // zero; the 0.5 used instead is neutral with the default shares.
        const double shown = background < 1.0 ? std::max(0.0, shownShare(p.logoMask) - background) / (1.0 - background) : 0.5;
        // Linear ramp between the two shares. By default 0.35 or less adds 3, 0.5 adds nothing,
        // and 0.65 or more subtracts 3.
        const double t = std::clamp((shown - o_.logoAbsentShare) / (o_.logoPresentShare - o_.logoAbsentShare), 0.0, 1.0);
        score += o_.logoWeight * (1.0 - 2.0 * t);
    }

    if (pictureSeconds > 0 && e_.height > 0 && e_.width > 0) {
        // Top and bottom differences are added, as are left and right. For a programme with bars
        // of 130 and 130 at height 1080, a stretch without bars differs by 260, above the
        // tolerance of 43.2, and gains frameWeight. A matching frame counts against advertising
        // only when the programme has bars.
        const double dv = std::abs(bars[0] - p.bars[0]) + std::abs(bars[1] - p.bars[1]);
        const double dh = std::abs(bars[2] - p.bars[2]) + std::abs(bars[3] - p.bars[3]);
        if (dv > o_.frameTolerance * e_.height || dh > o_.frameTolerance * e_.width)
            score += o_.frameWeight;
        else if (p.framed)
            score -= o_.frameMatchWeight;
    }

    if (hasLoudness && p.hasLoudness) {
        const double rise = loudnessDb - p.loudnessDb;
        // Only a rise counts: 1.5 dB above the programme gives half the weight by default, and a
        // quieter stretch gives 0, not a deduction.
        score += o_.loudnessWeight * std::clamp(rise / o_.loudnessRiseDb, 0.0, 1.0);
    }

    // With the default factor and margin, a programme with 0.1 cuts per second sets the threshold
    // at 0.25. The margin keeps a programme almost without cuts from making every cut look like
    // evidence.
    if (pictureSeconds > 0 && cutRate > o_.cutRateFactor * p.cutRate + o_.cutRateMargin) score += o_.cutRateWeight;

    if (!c_.finder.empty()) {
        double weighted = 0;
        double covered = 0;
        for (const FinderSegment& f : c_.finder) {
            const double w = Overlap(s.start, s.end, f.span.start, f.span.end);
            weighted += w * f.rating;
            covered += w;
        }
        if (covered > 0) {
            // Mean rating weighted by overlap: 20 s rated 0.2 and 10 s rated 0.8 give 0.4, which
            // lies between the default limits and adds nothing.
            const double rating = weighted / covered;
            if (rating <= o_.finderAdRating)
                score += o_.finderWeight;
            else if (rating >= o_.finderProgrammeRating)
                score -= o_.finderWeight;
        }
    }
    if (!c_.detector.empty() && s.end > s.start) {
        double commercial = 0;
        for (const DetectorSegment& d : c_.detector)
            if (d.commercial) commercial += Overlap(s.start, s.end, d.span.start, d.span.end);
        // Unlike the finder's ratings, time no detector segment covers counts as not commercial. A
        // share of 1 adds the full weight, 0.5 nothing, 0 subtracts it; the cap handles
        // overlapping segments.
        const double share = std::min(1.0, commercial / static_cast<double>(s.end - s.start));
        score += o_.detectorWeight * (2.0 * share - 1.0);
    }
    return score;
}

// Best labelling of the stretches: labelling a stretch advertising gains its
// score, programme gains minus its score, each switch costs switchCost. Each
// stretch's margin compares the best labellings with it either way.
void Judgement::Label() {
    const size_t n = stretches_.size();
    // First index is the label, 1 for advertising. forward holds the best sum up to and including
    // a stretch, backward the best sum of everything after it, and from the label of the stretch
    // before on the best path.
    std::vector<double> forward[2] = {std::vector<double>(n), std::vector<double>(n)};
    std::vector<double> backward[2] = {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    std::vector<int> from[2] = {std::vector<int>(n), std::vector<int>(n)};
    auto gain = [&](size_t i, int l) { return l ? stretches_[i].score : -stretches_[i].score; };
    for (size_t i = 0; i < n; ++i) {
        for (int l = 0; l < 2; ++l) {
            if (i == 0) {
                forward[l][i] = gain(i, l);
                from[l][i] = l;
                continue;
            }
            const double stay = forward[l][i - 1];
            const double change = forward[1 - l][i - 1] - o_.switchCost;
            // A tie keeps the label, so a switch needs a real gain. Scores of -4, 1, -4 with
            // switchCost 2 stay programme throughout: 4 - 1 + 4 = 7 beats 4 + 1 + 4 - 2 * 2 = 5,
            // and the middle stretch gets margin -2.
            from[l][i] = stay >= change ? l : 1 - l;
            forward[l][i] = std::max(stay, change) + gain(i, l);
        }
    }
    // Runs from the end because each value needs the one after it. The stretch's own gain is left
    // out here, since forward already has it and the margin adds the two.
    for (size_t i = n - 1; i-- > 0;)
        for (int l = 0; l < 2; ++l)
            backward[l][i] = std::max(backward[l][i + 1] + gain(i + 1, l),
                                      backward[1 - l][i + 1] + gain(i + 1, 1 - l) - o_.switchCost);
    for (size_t i = 0; i < n; ++i)
        stretches_[i].margin = (forward[1][i] + backward[1][i]) - (forward[0][i] + backward[0][i]);
    // A tie at the end goes to programme. The path is then followed backwards, reading each
    // stretch's label before stepping to its predecessor's.
    int l = forward[1][n - 1] > forward[0][n - 1] ? 1 : 0;
    for (size_t i = n; i-- > 0;) {
        stretches_[i].advertising = l == 1;
        l = from[l][i];
    }
}

// Keeps a strict order: cut, choose a first reference, refine the labels, remove short breaks,
// then write spans. The output steps read the labels and margins left by the last round.
BreakResult Judgement::Run() {
    BreakResult result;
    if (e_.duration <= 0) return result;
    FindStretches();
    const size_t n = stretches_.size();

    std::vector<bool> use(n);
    double longSeconds = 0;
    for (size_t i = 0; i < n; ++i) {
        use[i] = stretches_[i].Seconds() > o_.maxSpot;
        if (use[i]) longSeconds += stretches_[i].Seconds();
    }
    // The seed replaces the choice of long stretches instead of adding to it.
    if (longSeconds < o_.minReference) use = LogoSeed();

    // The limit ends the loop even when the labels swing between two states; the last round's
    // labels then stand.
    constexpr int kMaxRounds = 4;
    for (int round = 0; round < kMaxRounds; ++round) {
        const Profile profile = Reference(use);
        for (Stretch& s : stretches_) s.score = Score(s, profile);
        Label();
        std::vector<bool> programme(n);
        double programmeSeconds = 0;
        for (size_t i = 0; i < n; ++i) {
            programme[i] = !stretches_[i].advertising;
            if (programme[i]) programmeSeconds += stretches_[i].Seconds();
        }
        // Either way out keeps the labels just made. If they equal the reference, another round
        // would build the same profile; if the programme is too short, its profile would be
        // unreliable.
        if (programmeSeconds < o_.minReference || programme == use) break;
        use = programme;
    }

    // Runs of advertising stretches long enough make breaks.
    const Hns minBreak = FromSeconds(o_.minBreak);
    const Hns minSpot = FromSeconds(o_.minSpot);
    for (size_t i = 0; i < n;) {
        if (!stretches_[i].advertising) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && stretches_[j].advertising) ++j;
        const Hns length = stretches_[j - 1].end - stretches_[i].start;
        // At the recording's start or end a break may be only partly recorded, so minSpot is
        // enough there.
        const bool atEdge = i == 0 || j == n;
        // Rejected runs become programme, and the next loop merges them with their neighbours into
        // one part. Their margins stay as they were, so they lower that part's confidence.
        if (length < (atEdge ? minSpot : minBreak))
            for (size_t k = i; k < j; ++k) stretches_[k].advertising = false;
        i = j;
    }

    auto weightedConfidence = [&](size_t a, size_t b, bool advertising) {
        double sum = 0;
        double total = 0;
        for (size_t k = a; k < b; ++k) {
            // Weights by length, with a tiny minimum so that the total cannot be zero.
            const double w = std::max(1e-9, stretches_[k].Seconds());
            // Half the margin: a stretch alone gets the logistic of its score.
            const double p = Logistic(stretches_[k].margin / 2);
            sum += w * (advertising ? p : 1.0 - p);
            total += w;
        }
        return total > 0 ? sum / total : 0.5;
    };

    for (size_t i = 0; i < n;) {
        size_t j = i;
        const bool advertising = stretches_[i].advertising;
        while (j < n && stretches_[j].advertising == advertising) ++j;
        const Span span{stretches_[i].start, stretches_[j - 1].end};
        if (!advertising) {
            result.programme.push_back({span, weightedConfidence(i, j, false)});
            i = j;
            continue;
        }
        result.breaks.push_back({span, weightedConfidence(i, j, true)});

        // Spots: the break's stretches, fragments joined behind the weaker separator.
        std::vector<std::pair<size_t, size_t>> spots;  // stretch ranges
        for (size_t k = i; k < j; ++k) spots.push_back({k, k + 1});
        // Joins one fragment per pass and starts again, because erasing shifts the indexes and the
        // joined spot may still be too short. Each pass that joins removes a spot, so the loop
        // ends.
        for (bool joined = true; joined && spots.size() > 1;) {
            joined = false;
            for (size_t s = 0; s < spots.size(); ++s) {
                const Hns len = stretches_[spots[s].second - 1].end - stretches_[spots[s].first].start;
                // A short spot touching the recording's start or end is left alone, but a
                // neighbouring fragment can still be joined to it.
                const bool recordingEdge = spots[s].first == 0 || spots[s].second == n;
                if (len >= minSpot || recordingEdge) continue;
                const bool hasPrev = s > 0;
                const bool hasNext = s + 1 < spots.size();
                bool withPrev = hasPrev;
                if (hasPrev && hasNext) {
                    // Separator i lies between stretches i and i + 1, so these are the ones just
                    // before the spot's first stretch and just after its last.
                    const Separator& before = separators_[spots[s].first - 1];
                    const Separator& after = separators_[spots[s].second - 1];
                    // Joins across the weaker side: with black only before and black with quiet
                    // after, the fragment goes to the previous spot. Equal separators send it to
                    // the next one.
                    withPrev = Stronger(after, before);
                }
                if (withPrev) {
                    // The neighbour's range is extended before the fragment is erased, so the
                    // spots still cover the break without gaps.
                    spots[s - 1].second = spots[s].second;
                    spots.erase(spots.begin() + static_cast<ptrdiff_t>(s));
                } else {
                    spots[s + 1].first = spots[s].first;
                    spots.erase(spots.begin() + static_cast<ptrdiff_t>(s));
                }
                joined = true;
                break;
            }
        }
        for (const auto& [a, b] : spots)
            result.spots.push_back({{stretches_[a].start, stretches_[b - 1].end}, weightedConfidence(a, b, true)});
        i = j;
    }
    return result;
}

}  // namespace

// Checks once here, so that judging can divide by option values such as loudnessRiseDb without
// testing them again.
BreakJudge::BreakJudge(const BreakOptions& options) : options_(options) {
    const std::string problem = options_.Check();
    if (!problem.empty()) throw std::invalid_argument(problem);
}

// The working object lives only for this call, so the arguments need not outlive it and calls
// share no changing state.
BreakResult BreakJudge::Judge(const BreakEvidence& evidence, const ComponentSegments& component) const {
    return Judgement(options_, evidence, component).Run();
}

// Returns the first fault found. Most tests are written as a negated condition because comparisons
// with NaN are false, so NaN is refused as well.
std::string BreakOptions::Check() const {
    auto finite = [](double v) { return std::isfinite(v); };
    auto share = [](double v) { return v >= 0.0 && v <= 1.0; };
    if (!(finite(minSpot) && minSpot > 0)) return "minSpot must be positive";
    if (!(finite(maxSpot) && maxSpot > minSpot)) return "maxSpot must be longer than minSpot";
    if (!(finite(minBreak) && minBreak >= 0)) return "minBreak must not be negative";
    if (!(minBlack >= 0 && minQuiet >= 0)) return "minBlack and minQuiet must not be negative";
    // A finite maxSeparator above both minimums also rules out infinite values for them, which the
    // line before lets through.
    if (!(finite(maxSeparator) && maxSeparator > std::max(minBlack, minQuiet)))
        return "maxSeparator must be longer than minBlack and minQuiet";
    if (!(separatorJoin >= 0 && finite(separatorJoin))) return "separatorJoin must not be negative";
    if (!(minReference >= 0 && finite(minReference))) return "minReference must not be negative";
    if (!(logoMaskShare > 0 && logoMaskShare <= 1)) return "logoMaskShare must lie in (0, 1]";
    if (!(logoSeedShare > 0 && logoSeedShare <= 1)) return "logoSeedShare must lie in (0, 1]";
    if (minLogoPoints < 1) return "minLogoPoints must be at least 1";
    // Strictly below, because Score divides by the difference of the two shares.
    if (!(share(logoAbsentShare) && share(logoPresentShare) && logoAbsentShare < logoPresentShare))
        return "logoAbsentShare must be below logoPresentShare, both in 0..1";
    if (!(frameTolerance > 0 && frameTolerance < 0.5)) return "frameTolerance must lie in (0, 0.5)";
    if (!(loudnessRiseDb > 0)) return "loudnessRiseDb must be positive";
    if (!(cutRateFactor >= 0 && cutRateMargin >= 0)) return "cutRateFactor and cutRateMargin must not be negative";
    if (!(finderAdRating < finderProgrammeRating)) return "finderAdRating must be below finderProgrammeRating";
    const double weights[] = {logoWeight,       frameWeight,    frameMatchWeight, spotLengthWeight,
                              longStretchWeight, loudnessWeight, cutRateWeight,    finderWeight,
                              detectorWeight,    switchCost};
    // Negative weights would turn evidence into its opposite, and a negative switchCost would
    // reward switching. Zero is allowed and turns a piece of evidence off.
    for (double w : weights)
        if (!(w >= 0 && finite(w))) return "weights and switchCost must not be negative";
    return {};
}

}  // namespace vorn::analysis::breaks
