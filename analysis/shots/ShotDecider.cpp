#include "analysis/shots/ShotDecider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "analysis/shots/CutFinder.h"

namespace vorn::analysis {

namespace {

constexpr int kCw = PictureThumb::kChromaWidth;
constexpr int kCh = PictureThumb::kChromaHeight;
constexpr int kBlackLevel = 16;  // luma of black in the usual studio range
constexpr int kCoarse = KeyPicture::kBlocks;

double Clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

// 0.5 at the threshold, 1 at twice it.
double ConfidenceFromRatio(double ratio) { return 0.5 + 0.5 * Clamp01(ratio - 1.0); }

struct Candidate {
    size_t frame = 0;
    CutKind kind = CutKind::Hard;
    double confidence = 0;
    size_t zoneStart = 0;  // pictures the transition touches
    size_t zoneEnd = 0;
    // The pictures a dissolve's test read: a kept cut inside one of rank 3
    // wins, a hard cut inside a kept one of rank 1 is none.
    size_t windowStart = 0;
    size_t windowEnd = 0;
    int rank = 0;  // which test found it: dark runs 0, mixtures 1, changes 2, levels and spread 3
};

// The two transitions touch pictures in common.
bool ZonesMeet(const Candidate& a, const Candidate& b) { return a.zoneStart < b.zoneEnd && a.zoneEnd > b.zoneStart; }

// Key picture of a shot for the returning-shot comparison.
struct Key {
    float y[kCoarse];  // contrast-normalised luma (zero mean, unit spread)
    float u[kCoarse];
    float v[kCoarse];
    float meanY = 0, meanU = 0, meanV = 0;
    float spread = 0;  // of the luma blocks
    bool flat = false;
    bool moving = false;
};

Key MakeKey(const KeyPicture& c, double flatSpread) {
    Key k;
    double sum = 0, squares = 0;
    for (int i = 0; i < kCoarse; ++i) {
        sum += c.y[i];
        squares += double(c.y[i]) * c.y[i];
        k.u[i] = c.u[i];
        k.v[i] = c.v[i];
    }
    const double mean = sum / kCoarse;
    const double spread = std::sqrt(std::max(0.0, squares / kCoarse - mean * mean));
    k.meanY = float(mean);
    k.spread = float(spread);
    k.flat = spread < flatSpread;
    k.moving = c.moving;
    const double scale = k.flat ? 0.0 : 1.0 / spread;
    for (int i = 0; i < kCoarse; ++i) k.y[i] = float((c.y[i] - mean) * scale);
    double su = 0, sv = 0;
    for (int i = 0; i < kCoarse; ++i) {
        su += c.u[i];
        sv += c.v[i];
    }
    k.meanU = float(su / kCoarse);
    k.meanV = float(sv / kCoarse);
    return k;
}

// Correlation of normalised luma with b shifted by (dx, dy), over the overlap.
double Correlation(const Key& a, const Key& b, int dx, int dy) {
    const int x0 = std::max(0, -dx), x1 = std::min(kCw, kCw - dx);
    const int y0 = std::max(0, -dy), y1 = std::min(kCh, kCh - dy);
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) sum += a.y[y * kCw + x] * b.y[(y + dy) * kCw + x + dx];
    }
    return sum / ((x1 - x0) * (y1 - y0));
}

double KeyDistance(const Key& a, const Key& b, const ShotOptions& o, bool searchShift) {
    double colour = 0;
    for (int i = 0; i < kCoarse; ++i) colour += std::fabs(a.u[i] - b.u[i]) + std::fabs(a.v[i] - b.v[i]);
    colour /= 2.0 * kCoarse;
    const double rest = std::max(colour / o.sameShotColourLevels, std::fabs(a.meanY - b.meanY) / o.sameShotBrightnessLevels);
    if (a.flat || b.flat) {
        // Beside a flat picture, one of little contrast (under twice the
        // flat spread) is told by its levels too: the spread of a faint
        // gradient that drifts crosses the line between them.
        if (a.flat != b.flat && std::max(a.spread, b.spread) >= 2.0 * o.flatSpreadLevels) return std::max(rest, 2.0);
        const double level = std::max({std::fabs(a.meanY - b.meanY), std::fabs(a.meanU - b.meanU), std::fabs(a.meanV - b.meanV)});
        return std::max(rest, level / o.sameShotFlatLevels);
    }
    double corr = Correlation(a, b, 0, 0);
    if (searchShift) {
        // a shot that pans comes back elsewhere on its way
        const int rx = std::max(1, int(o.sameShotShift * kCw)), ry = std::max(1, int(o.sameShotShift * kCh));
        for (int dy = -ry; dy <= ry; ++dy) {
            for (int dx = -rx; dx <= rx; ++dx) {
                if (dx || dy) corr = std::max(corr, Correlation(a, b, dx, dy));
            }
        }
    }
    return std::max(rest, (1.0 - corr) / o.sameShotLayout);
}

// Up to count of the feed's key pictures spread over [lo, hi]; else the
// one of the shot [first, last] nearest its middle; else none (a picture of
// another shot would give this one its id).
std::vector<const KeyPicture*> KeysOf(const std::vector<KeyPicture>& all, size_t first, size_t last, size_t lo,
                                      size_t hi, int count) {
    std::vector<const KeyPicture*> out;
    auto byFrame = [](const KeyPicture& k, size_t frame) { return k.frame < frame; };
    const auto from = std::lower_bound(all.begin(), all.end(), lo, byFrame);
    const auto to = std::lower_bound(all.begin(), all.end(), hi + 1, byFrame);
    const size_t inside = size_t(to - from);
    if (inside > 0) {
        const size_t k = std::min(inside, size_t(count));
        for (size_t j = 0; j < k; ++j) {
            const size_t at = inside <= size_t(count) ? j : size_t(std::lround((inside - 1) * (j + 0.5) / count));
            out.push_back(&*(from + long(at)));
        }
        return out;
    }
    const size_t middle = (first + last) / 2;
    auto offset = [middle](const KeyPicture& k) { return k.frame > middle ? k.frame - middle : middle - k.frame; };
    const KeyPicture* nearest = nullptr;
    auto consider = [&](const KeyPicture& k) {
        if (k.frame >= first && k.frame <= last && (!nearest || offset(k) < offset(*nearest))) nearest = &k;
    };
    const auto after = std::lower_bound(all.begin(), all.end(), middle, byFrame);
    if (after != all.end()) consider(*after);
    if (after != all.begin()) consider(*(after - 1));
    if (nearest) out.push_back(nearest);
    return out;
}

}  // namespace

const char* CutKindName(CutKind kind) {
    switch (kind) {
        case CutKind::Hard: return "hard";
        case CutKind::Fade: return "fade";
        case CutKind::Dissolve: return "dissolve";
    }
    return "hard";
}

std::string CheckShotOptions(const ShotOptions& o) {
    struct Positive {
        const char* name;
        double value;
    };
    const Positive positives[] = {
        {"minCutLevels", o.minCutLevels},
        {"cutActivityRatio", o.cutActivityRatio},
        {"activitySeconds", o.activitySeconds},
        {"activityFloorLevels", o.activityFloorLevels},
        {"activityQuantile", o.activityQuantile},
        {"minCutHistogram", o.minCutHistogram},
        {"cutConcentration", o.cutConcentration},
        {"hintedCutActivityRatio", o.hintedCutActivityRatio},
        {"flashRevert", o.flashRevert},
        {"darkLumaLevels", o.darkLumaLevels},
        {"darkSpreadLevels", o.darkSpreadLevels},
        {"blackLumaLevels", o.blackLumaLevels},
        {"minGradualSeconds", o.minGradualSeconds},
        {"maxGradualSeconds", o.maxGradualSeconds},
        {"minGradualLevels", o.minGradualLevels},
        {"gradualMidResidual", o.gradualMidResidual},
        {"gradualResidual", o.gradualResidual},
        {"gradualStability", o.gradualStability},
        {"gradualDip", o.gradualDip},
        {"gradualMeanLevels", o.gradualMeanLevels},
        {"gradualSpreadFit", o.gradualSpreadFit},
        {"gradualMaxStep", o.gradualMaxStep},
        {"gradualPatternVariance", o.gradualPatternVariance},
        {"gradualUnrelated", o.gradualUnrelated},
        {"gradualSideSwing", o.gradualSideSwing},
        {"gradualShiftMatch", o.gradualShiftMatch},
        {"gradualUnexplained", o.gradualUnexplained},

        {"minShotSeconds", o.minShotSeconds},
        {"sameShotLayout", o.sameShotLayout},
        {"sameShotColourLevels", o.sameShotColourLevels},
        {"sameShotBrightnessLevels", o.sameShotBrightnessLevels},
        {"sameShotFlatLevels", o.sameShotFlatLevels},
        {"gradualRampFit", o.gradualRampFit},
        {"gradualFineContrast", o.gradualFineContrast},
    };
    for (const Positive& p : positives) {
        if (!(p.value > 0) || !std::isfinite(p.value)) return std::string(p.name) + " must be a positive number";
    }
    struct NonNegative {
        const char* name;
        double value;
    };
    const NonNegative nonNegatives[] = {
        {"chromaWeight", o.chromaWeight},         {"flashSeconds", o.flashSeconds},
        {"flashLiftLevels", o.flashLiftLevels},   {"darkFloorLevels", o.darkFloorLevels},
        {"fadeRampLevels", o.fadeRampLevels},
        {"gradualMonotonySlack", o.gradualMonotonySlack}, {"flatSpreadLevels", o.flatSpreadLevels},
        {"gradualStillSeconds", o.gradualStillSeconds},
        {"sameShotKeyShare", o.sameShotKeyShare}, {"sameShotMemberShare", o.sameShotMemberShare},
        {"sameShotMovingShare", o.sameShotMovingShare},
        {"sameShotShift", o.sameShotShift},
        {"gradualDominance", o.gradualDominance}, {"cutPlainRatio", o.cutPlainRatio},
        {"gradualGainFit", o.gradualGainFit},
        {"gradualStillCellLevels", o.gradualStillCellLevels}, {"gradualStillCells", o.gradualStillCells},
        {"gradualPartStillSeconds", o.gradualPartStillSeconds},
    };
    for (const NonNegative& p : nonNegatives) {
        if (!(p.value >= 0) || !std::isfinite(p.value)) return std::string(p.name) + " must not be negative";
    }
    if (o.activityQuantile >= 1.0) return "activityQuantile must be below 1";
    if (o.sameShotKeyShare > 1.0) return "sameShotKeyShare must be at most 1";
    if (o.sameShotMemberShare > 1.0) return "sameShotMemberShare must be at most 1";
    if (o.sameShotMovingShare > 1.0) return "sameShotMovingShare must be at most 1";
    if (o.sameShotShift > 0.5) return "sameShotShift must be at most 0.5";
    if (o.cutConcentration > 1.0) return "cutConcentration must be at most 1";
    if (o.minGradualSeconds >= o.maxGradualSeconds) return "minGradualSeconds must be below maxGradualSeconds";
    if (o.gradualStillSeconds > o.maxGradualSeconds) return "gradualStillSeconds must be at most maxGradualSeconds";
    if (o.gradualPartStillSeconds > o.maxGradualSeconds) {
        return "gradualPartStillSeconds must be at most maxGradualSeconds";
    }
    if (o.gradualStillCells > 1.0) return "gradualStillCells must be at most 1";
    if (o.cutActivityRatio <= 1.0) return "cutActivityRatio must be above 1";
    if (o.hintedCutActivityRatio <= 1.0) return "hintedCutActivityRatio must be above 1";
    if (o.motionSearchCells < 0 || o.motionSearchCells > PictureThumb::kLumaHeight / 3)
        return "motionSearchCells must be 0 to 6";
    if (o.keyFrames < 1 || o.keyFrames > 64) return "keyFrames must be 1 to 64";
    return {};
}

ShotDecider::ShotDecider(const ShotOptions& options) : options_(options) {
    const std::string problem = CheckShotOptions(options);
    if (!problem.empty()) throw std::invalid_argument(problem);
}

ShotResult ShotDecider::Decide(const ShotFeatures& features, const ShotHints* hints) const {
    const ShotOptions& o = options_;
    ShotResult result;
    const size_t n = std::min(features.stats.size(), features.starts.size());
    if (n == 0) return result;
    const double frameSeconds = features.frameSeconds > 0 ? features.frameSeconds : 0.04;
    auto frames = [&](double seconds) {
        return std::max<long>(1, std::lround(seconds / frameSeconds));
    };
    const long nl = static_cast<long>(n);
    const std::vector<PictureStats>& stats = features.stats;

    std::vector<char> dark(n, 0);
    for (size_t i = 0; i < n; ++i) dark[i] = CutFinder::IsDark(stats[i], o);
    std::vector<char> hinted(n, 0), blackHint(n, 0);
    if (hints) {
        const Hns near = FromSeconds(1.5 * frameSeconds);
        for (Hns t : hints->sceneChanges) {
            auto it = std::lower_bound(features.starts.begin(), features.starts.begin() + nl, t - near);
            for (; it != features.starts.begin() + nl && *it <= t + near; ++it) hinted[it - features.starts.begin()] = 1;
        }
        for (const Span& span : hints->blackScenes) {
            auto it = std::lower_bound(features.starts.begin(), features.starts.begin() + nl, span.start);
            for (; it != features.starts.begin() + nl && *it < span.end; ++it) {
                dark[it - features.starts.begin()] = 1;
                blackHint[it - features.starts.begin()] = 1;
            }
        }
    }

    std::vector<Candidate> candidates;

    // A hard cut of the feed needs its ratio, less at a scene change of the
    // component. A fade's ramp does not reach back across one (a cut into a
    // shot that fades out at once).
    auto hardNeed = [&](size_t frame) { return hinted[frame] ? o.hintedCutActivityRatio : o.cutActivityRatio; };
    std::vector<char> hardCut(n, 0);
    for (const CutCandidate& f : features.candidates) {
        if (f.kind == CutKind::Hard && f.frame < n && f.strength >= hardNeed(f.frame)) hardCut[f.frame] = 1;
    }

    // Fades: runs of dark pictures inside the recording.
    const long maxGradual = frames(o.maxGradualSeconds);
    for (long b0 = 0; b0 < nl;) {
        if (!dark[b0]) {
            ++b0;
            continue;
        }
        long b1 = b0;
        while (b1 + 1 < nl && dark[b1 + 1]) ++b1;
        double floor = 1e9;
        bool named = false;  // by the component's black scenes
        for (long i = b0; i <= b1; ++i) {
            floor = std::min(floor, stats[i].MeanY());
            named = named || blackHint[i];
        }
        if (b0 > 0 && b1 < nl - 1 && (floor <= o.blackLumaLevels || named)) {
            long cut = b0;
            for (long i = b0; i <= b1; ++i) {
                if (stats[i].MeanY() <= floor + o.darkFloorLevels) cut = i;
            }
            const double before = stats[b0 - 1].MeanY(), after = stats[b1 + 1].MeanY();
            const double riseAfter = (b1 + 2 < nl ? stats[b1 + 2].MeanY() : after) - floor;
            const bool hardExit = after - stats[b1].MeanY() >= 0.5 * riseAfter;
            const bool hardEntry = before - stats[b0].MeanY() >= 0.5 * (stats[std::max(0L, b0 - 2)].MeanY() - floor);
            if (hardExit) cut = b1 + 1;
            Candidate c;
            c.frame = static_cast<size_t>(cut);
            c.kind = hardExit && hardEntry ? CutKind::Hard : CutKind::Fade;
            c.confidence = 0.5 + 0.5 * Clamp01((o.darkLumaLevels - floor) / (o.darkLumaLevels - kBlackLevel));
            long zs = b0, ze = b1 + 1;
            while (zs > 0 && (zs == b0 || !hardCut[zs]) && b0 - zs < maxGradual && stats[zs - 1].MeanY() > stats[zs].MeanY() + o.fadeRampLevels) --zs;
            while (ze + 1 < nl && ze - b1 < maxGradual && stats[ze + 1].MeanY() > stats[ze].MeanY() + o.fadeRampLevels) ++ze;
            c.zoneStart = static_cast<size_t>(zs);
            c.zoneEnd = static_cast<size_t>(ze);
            c.rank = 0;
            candidates.push_back(c);
        }
        b0 = b1 + 1;
    }


    // The feed's candidates: a hard cut at its ratio; a mixture that meets
    // the black scenes of the component is a fade's.
    for (const CutCandidate& f : features.candidates) {
        if (f.frame >= n || f.zoneEnd >= n) continue;
        Candidate c;
        c.frame = f.frame;
        c.kind = f.kind;
        c.zoneStart = f.zoneStart;
        c.zoneEnd = f.zoneEnd;
        if (f.kind == CutKind::Hard) {
            const double need = hardNeed(f.frame);
            if (f.strength < need) continue;
            c.confidence = ConfidenceFromRatio(f.strength / need);
            c.rank = 2;
        } else {
            bool black = false;
            for (size_t i = f.zoneStart; i <= f.zoneEnd && !black; ++i) black = blackHint[i];
            if (black) continue;
            c.confidence = f.strength;
            c.rank = f.bySpread ? 3 : 1;
            c.windowStart = f.windowStart;
            c.windowEnd = f.windowEnd;
        }
        candidates.push_back(c);
    }

    // One cut per transition: dark runs before mixtures before changes, the
    // stronger first; none in a kept one's zone or within minShotSeconds of
    // its cut.
    // Of the windows on one dissolve, the widest holds all of it.
    auto mixture = [](const Candidate& c) { return c.rank == 1 || c.rank == 3; };
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (mixture(a) && a.zoneEnd - a.zoneStart != b.zoneEnd - b.zoneStart)
            return a.zoneEnd - a.zoneStart > b.zoneEnd - b.zoneStart;
        if (a.confidence != b.confidence) return a.confidence > b.confidence;
        return a.frame < b.frame;
    });
    const long gap = frames(o.minShotSeconds);
    std::vector<Candidate> kept;
    for (const Candidate& c : candidates) {
        bool clash = false;
        for (const Candidate& k : kept) {
            if (ZonesMeet(c, k) || std::labs(long(c.frame) - long(k.frame)) < gap ||
                (c.rank == 3 && k.frame > c.windowStart && k.frame < c.windowEnd) ||
                (k.rank == 1 && c.rank == 2 && c.frame > k.windowStart && c.frame < k.windowEnd)) {
                clash = true;
                break;
            }
        }
        if (!clash && c.frame > 0 && c.frame < n) kept.push_back(c);
    }
    // A dissolve's place: every mixture window on its pictures (and on no
    // other kept cut's) estimates its middle; their mean, weighted by their
    // confidence, stands for all of them. Windows at several scales and
    // places err on both sides where one alone may hold one end only.
    for (Candidate& c : kept) {
        if (!mixture(c)) continue;
        double weight = 0, sum = 0;
        for (const Candidate& r : candidates) {
            if (!mixture(r) || !ZonesMeet(r, c)) continue;
            if (std::any_of(kept.begin(), kept.end(), [&](const Candidate& k) { return &k != &c && ZonesMeet(r, k); }))
                continue;
            weight += r.confidence;
            sum += r.confidence * double(r.frame);
        }
        if (weight <= 0) continue;
        const long middle = std::lround(sum / weight);
        const bool free = std::none_of(kept.begin(), kept.end(), [&](const Candidate& k) {
            return &k != &c && std::labs(middle - long(k.frame)) < gap;
        });
        if (free && middle > 0 && middle < nl) c.frame = size_t(middle);
    }
    std::sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) { return a.frame < b.frame; });

    // Shots and their ids.
    const size_t shotCount = kept.size() + 1;
    std::vector<std::vector<Key>> keys(shotCount);
    for (size_t s = 0; s < shotCount; ++s) {
        const long first = s == 0 ? 0 : long(kept[s - 1].frame);
        const long last = s + 1 == shotCount ? nl - 1 : long(kept[s].frame) - 1;
        long lo = s == 0 ? first : std::max(first, long(kept[s - 1].zoneEnd) + 1);
        long hi = s + 1 == shotCount ? last : std::min(last, long(kept[s].zoneStart) - 1);
        if (lo > hi) lo = hi = (first + last) / 2;
        for (const KeyPicture* k : KeysOf(features.keys, size_t(first), size_t(last), size_t(lo), size_t(hi), o.keyFrames)) {
            keys[s].push_back(MakeKey(*k, o.flatSpreadLevels));
        }
    }
    // Mean levels bound the colour and brightness terms from below.
    auto lowerBound = [&](const Key& a, const Key& b) {
        return std::max(0.5 * (std::fabs(a.meanU - b.meanU) + std::fabs(a.meanV - b.meanV)) / o.sameShotColourLevels,
                        std::fabs(a.meanY - b.meanY) / o.sameShotBrightnessLevels);
    };
    constexpr double near = 2.0;  // close enough to try shifts
    std::vector<double> unshifted;
    // The share of a shot's keys at which the camera moves.
    std::vector<double> moving(shotCount, 0.0);
    for (size_t s = 0; s < shotCount; ++s) {
        const std::vector<Key>& k = keys[s];
        const auto count = std::count_if(k.begin(), k.end(), [](const Key& x) { return x.moving; });
        if (!k.empty()) moving[s] = double(count) / double(k.size());
    }
    // One shot moving at most of its keys, the other at none.
    auto otherMotion = [&](size_t a, size_t b) {
        const double most = std::max(moving[a], moving[b]), least = std::min(moving[a], moving[b]);
        return o.sameShotMovingShare > 0 && most >= o.sameShotMovingShare && least == 0;
    };
    auto shotDistance = [&](size_t a, size_t b, double bound) {
        if (otherMotion(a, b)) return bound;
        double best = bound;
        unshifted.assign(keys[a].size() * keys[b].size(), 1e9);
        for (size_t i = 0; i < keys[a].size(); ++i) {
            for (size_t j = 0; j < keys[b].size(); ++j) {
                if (lowerBound(keys[a][i], keys[b][j]) >= std::min(best, near)) continue;
                const double d = KeyDistance(keys[a][i], keys[b][j], o, false);
                unshifted[i * keys[b].size() + j] = d;
                best = std::min(best, d);
            }
        }
        for (size_t i = 0; i < keys[a].size(); ++i) {
            for (size_t j = 0; j < keys[b].size(); ++j) {
                if (unshifted[i * keys[b].size() + j] <= near)
                    best = std::min(best, KeyDistance(keys[a][i], keys[b][j], o, true));
            }
        }
        if (best >= bound || o.sameShotKeyShare <= 0) return best;
        // Enough of the keys of each shot must find their like in the other:
        // a shot that holds two set-ups (a missed transition) matches
        // neither alone.
        const size_t na = keys[a].size(), nb = keys[b].size();
        std::vector<double> rowBest(na, 1e9), colBest(nb, 1e9);
        for (size_t i = 0; i < na; ++i) {
            for (size_t j = 0; j < nb; ++j) {
                double d = unshifted[i * nb + j];
                if (d > near && lowerBound(keys[a][i], keys[b][j]) < near) d = KeyDistance(keys[a][i], keys[b][j], o, false);
                if (d <= near) d = std::min(d, KeyDistance(keys[a][i], keys[b][j], o, true));
                rowBest[i] = std::min(rowBest[i], d);
                colBest[j] = std::min(colBest[j], d);
            }
        }
        auto share = [&](std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            const size_t k = size_t(std::ceil(o.sameShotKeyShare * double(v.size())));
            return v[std::min(v.size(), std::max<size_t>(k, 1)) - 1];
        };
        return std::max(best, std::max(share(rowBest), share(colBest)));
    };
    // Which keys of shot a match a key of shot b, and their share.
    auto keyMatches = [&](size_t a, size_t b) {
        std::vector<char> matches;
        for (const Key& ka : keys[a]) {
            matches.push_back(std::any_of(keys[b].begin(), keys[b].end(), [&](const Key& kb) {
                return lowerBound(ka, kb) <= 1.0 &&
                       (KeyDistance(ka, kb, o, false) <= 1.0 || KeyDistance(ka, kb, o, true) <= 1.0);
            }));
        }
        return matches;
    };
    auto keyShare = [&](size_t a, size_t b) {
        const std::vector<char> matches = keyMatches(a, b);
        return matches.empty() ? 0.0 : double(std::count(matches.begin(), matches.end(), 1)) / double(matches.size());
    };
    // A first shot that holds two set-ups (across a transition not found)
    // shows the set-up of a shot that matches it over one end of its keys
    // only: at least two keys at one end match, at least two at the other
    // do not, and too few to stand for the same set-up.
    auto holdsTwoSetUps = [&](size_t first, size_t member) {
        const std::vector<char> m = keyMatches(first, member);
        const long matched = std::count(m.begin(), m.end(), 1), missed = long(m.size()) - matched;
        long changes = 0;
        for (size_t i = 1; i < m.size(); ++i) changes += m[i] != m[i - 1];
        return changes == 1 && matched >= 2 && missed >= 2 && double(matched) < o.sameShotMemberShare * double(m.size());
    };
    // Each id is compared through its first shot and its latest four. A
    // shot that matches with too few of its keys (it may hold a set-up
    // more, across a transition not found) takes the id but does not
    // stand for it; nor does a first shot found to hold two set-ups when
    // the first shot to stand beside it matches one of them only.
    constexpr size_t kLatestMembers = 4;
    std::vector<int> ids(shotCount, 0);
    std::vector<std::vector<size_t>> members(1, std::vector<size_t>{0});
    std::vector<char> firstStands(1, 1);
    for (size_t s = 1; s < shotCount; ++s) {
        // a match is within every tolerance (distance at most 1);
        // shotDistance returns its bound when no pair is below it
        double best = std::nextafter(1.0, INFINITY);
        int match = -1;
        size_t matchedShot = 0;
        for (size_t id = 0; id < members.size(); ++id) {
            const std::vector<size_t>& m = members[id];
            for (size_t k = 0; k < m.size(); ++k) {
                if (k == 0 ? !firstStands[id] : k + kLatestMembers < m.size()) continue;
                const double d = shotDistance(s, m[k], best);
                if (d < best) {
                    best = d;
                    match = int(id);
                    matchedShot = m[k];
                }
            }
        }
        if (match < 0) {
            match = int(members.size());
            members.emplace_back();
            members[match].push_back(s);
            firstStands.push_back(1);
        } else if (keyShare(s, matchedShot) >= o.sameShotMemberShare) {
            members[match].push_back(s);
            if (members[match].size() == 2 && holdsTwoSetUps(matchedShot, s)) firstStands[match] = 0;
        }
        ids[s] = match;
    }

    for (const Candidate& c : kept) result.cuts.push_back({features.starts[c.frame], c.kind, c.confidence});
    for (size_t s = 0; s < shotCount; ++s) {
        Shot shot;
        shot.start = s == 0 ? features.starts[0] : features.starts[kept[s - 1].frame];
        shot.end = s + 1 == shotCount ? std::max(features.lastStop, features.starts[n - 1]) : features.starts[kept[s].frame];
        shot.id = ids[s];
        result.shots.push_back(shot);
    }
    return result;
}

}  // namespace vorn::analysis
