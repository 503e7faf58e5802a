#include "analysis/shots/ShotDecider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace vorn::analysis {

namespace {

constexpr int kLw = PictureThumb::kLumaWidth;
constexpr int kLh = PictureThumb::kLumaHeight;
constexpr int kCw = PictureThumb::kChromaWidth;
constexpr int kCh = PictureThumb::kChromaHeight;
constexpr int kBlackLevel = 16;  // luma of black in the usual studio range

// The coarse picture of the gradual and returning-shot tests: luma 16 x 9
// (2 x 2 blocks of the thumb) and both chroma planes 16 x 9.
constexpr int kCoarse = kCw * kCh;
struct Coarse {
    float y[kCoarse];
    float u[kCoarse];
    float v[kCoarse];
};

Coarse MakeCoarse(const PictureThumb& t) {
    Coarse c;
    for (int by = 0; by < kCh; ++by) {
        for (int bx = 0; bx < kCw; ++bx) {
            const int i = 2 * by * kLw + 2 * bx;
            c.y[by * kCw + bx] = 0.25f * (t.y[i] + t.y[i + 1] + t.y[i + kLw] + t.y[i + kLw + 1]);
        }
    }
    for (int i = 0; i < kCoarse; ++i) {
        c.u[i] = t.u[i];
        c.v[i] = t.v[i];
    }
    return c;
}

float MeanAbs(const float* a, const float* b) {
    float sum = 0.0f;
    for (int i = 0; i < kCoarse; ++i) sum += std::fabs(a[i] - b[i]);
    return sum / kCoarse;
}

// Mean absolute difference of a from the mixture m0 + alpha * (m1 - m0).
float MeanAbsMix(const float* a, const float* m0, const float* m1, float alpha) {
    float sum = 0.0f;
    for (int i = 0; i < kCoarse; ++i) sum += std::fabs(a[i] - (m0[i] + alpha * (m1[i] - m0[i])));
    return sum / kCoarse;
}

struct Stats {
    double meanY = 0;
    double spreadY = 0;
};

Stats MakeStats(const PictureThumb& t) {
    double sum = 0, squares = 0;
    for (uint8_t value : t.y) {
        sum += value;
        squares += static_cast<double>(value) * value;
    }
    Stats s;
    s.meanY = sum / t.y.size();
    s.spreadY = std::sqrt(std::max(0.0, squares / t.y.size() - s.meanY * s.meanY));
    return s;
}

// Luma 16 bins, each chroma plane 8 bins, as counts.
struct Histogram {
    int y[16] = {};
    int u[8] = {};
    int v[8] = {};
};

Histogram MakeHistogram(const PictureThumb& t) {
    Histogram h;
    for (uint8_t value : t.y) ++h.y[value >> 4];
    for (uint8_t value : t.u) ++h.u[value >> 5];
    for (uint8_t value : t.v) ++h.v[value >> 5];
    return h;
}

// 0 for equal distributions, 1 for disjoint ones.
double HistogramDistance(const Histogram& a, const Histogram& b) {
    int dy = 0, du = 0, dv = 0;
    for (int i = 0; i < 16; ++i) dy += std::abs(a.y[i] - b.y[i]);
    for (int i = 0; i < 8; ++i) {
        du += std::abs(a.u[i] - b.u[i]);
        dv += std::abs(a.v[i] - b.v[i]);
    }
    return (dy / double(kLw * kLh) + du / double(kCoarse) + dv / double(kCoarse)) / 6.0;
}

// Mean absolute luma difference of a and b shifted by (dx, dy) blocks, over
// the blocks they share.
double LumaShifted(const PictureThumb& a, const PictureThumb& b, int dx, int dy) {
    const int x0 = std::max(0, -dx), x1 = std::min(kLw, kLw - dx);
    const int y0 = std::max(0, -dy), y1 = std::min(kLh, kLh - dy);
    int sum = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* pa = &a.y[y * kLw];
        const uint8_t* pb = &b.y[(y + dy) * kLw];  // row of b, read from column x + dx
        for (int x = x0; x < x1; ++x) sum += std::abs(pa[x] - pb[x + dx]);
    }
    return double(sum) / ((x1 - x0) * (y1 - y0));
}

double ChromaShifted(const PictureThumb& a, const PictureThumb& b, int dx, int dy) {
    const int x0 = std::max(0, -dx), x1 = std::min(kCw, kCw - dx);
    const int y0 = std::max(0, -dy), y1 = std::min(kCh, kCh - dy);
    int sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int j = y * kCw + x, k = (y + dy) * kCw + x + dx;
            sum += std::abs(a.u[j] - b.u[k]) + std::abs(a.v[j] - b.v[k]);
        }
    }
    return double(sum) / ((x1 - x0) * (y1 - y0));
}

// Mean absolute luma difference of a and b zoomed by scale about the centre
// and shifted by (dx, dy) blocks (nearest block), over the blocks they share.
double LumaZoomed(const PictureThumb& a, const PictureThumb& b, double scale, int dx, int dy) {
    const double cx = 0.5 * (kLw - 1), cy = 0.5 * (kLh - 1);
    int sum = 0, count = 0;
    for (int y = 0; y < kLh; ++y) {
        const int yb = int(std::lround(cy + (y - cy) * scale)) + dy;
        if (yb < 0 || yb >= kLh) continue;
        for (int x = 0; x < kLw; ++x) {
            const int xb = int(std::lround(cx + (x - cx) * scale)) + dx;
            if (xb < 0 || xb >= kLw) continue;
            sum += std::abs(a.y[y * kLw + x] - b.y[yb * kLw + xb]);
            ++count;
        }
    }
    return count > kLw * kLh / 4 ? double(sum) / count : 1e9;
}

// Luma change from a to b (b shifted by dx, dy blocks) left after the best
// small global shift and zoom (least squares on the luma gradients), over
// the inner blocks they share: the sums of absolute change before and after
// the fit, and the count of blocks.
struct MotionFit {
    double total = 0;
    double left = 0;
    int count = 0;
};

MotionFit FitMotion(const PictureThumb& a, const PictureThumb& b, int dx, int dy) {
    double m[3][3] = {}, r[3] = {};
    double basis[kLw * kLh][3];
    double change[kLw * kLh];
    int count = 0;
    const int x0 = std::max(0, -dx) + 1, x1 = std::min(kLw, kLw - dx) - 1;
    const int y0 = std::max(0, -dy) + 1, y1 = std::min(kLh, kLh - dy) - 1;
    const double cx = 0.5 * (x0 + x1 - 1), cy = 0.5 * (y0 + y1 - 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int i = y * kLw + x, j = (y + dy) * kLw + x + dx;
            const double gx = 0.25 * (a.y[i + 1] - a.y[i - 1] + b.y[j + 1] - b.y[j - 1]);
            const double gy = 0.25 * (a.y[i + kLw] - a.y[i - kLw] + b.y[j + kLw] - b.y[j - kLw]);
            double* f = basis[count];
            f[0] = gx;
            f[1] = gy;
            f[2] = gx * (x - cx) + gy * (y - cy);
            change[count] = double(b.y[j]) - a.y[i];
            for (int u = 0; u < 3; ++u) {
                r[u] += f[u] * change[count];
                for (int v = 0; v < 3; ++v) m[u][v] += f[u] * f[v];
            }
            ++count;
        }
    }
    // Solve m c = r (Cramer's rule; a flat picture explains nothing).
    auto det3 = [](const double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    const double det = det3(m);
    double coef[3] = {0, 0, 0};
    if (std::fabs(det) > 1e-9) {
        for (int u = 0; u < 3; ++u) {
            double q[3][3];
            for (int k = 0; k < 3; ++k) {
                for (int v = 0; v < 3; ++v) q[k][v] = v == u ? r[k] : m[k][v];
            }
            coef[u] = det3(q) / det;
        }
    }
    MotionFit fit;
    fit.count = count;
    for (int i = 0; i < count; ++i) {
        fit.total += std::fabs(change[i]);
        fit.left += std::fabs(change[i] - coef[0] * basis[i][0] - coef[1] * basis[i][1] - coef[2] * basis[i][2]);
    }
    return fit;
}

// Share of the change from a to b that a small global shift and zoom do
// not explain (1 when nothing changes).
double Unexplained(const PictureThumb& a, const PictureThumb& b) {
    const MotionFit fit = FitMotion(a, b, 0, 0);
    return fit.total > 0 ? fit.left / fit.total : 1.0;
}

class Measures {
public:
    Measures(const ShotFeatures& features, const ShotOptions& options) : f_(features), o_(options) {}

    // Change from a to b after the best global shift and zoom (camera
    // motion); below minCutLevels unshifted it is no cut anyway and stays
    // unshifted.
    double Moved(size_t a, size_t b) const {
        const PictureThumb& ta = f_.thumbs[a];
        const PictureThumb& tb = f_.thumbs[b];
        const double still = LumaShifted(ta, tb, 0, 0) + o_.chromaWeight * ChromaShifted(ta, tb, 0, 0);
        if (still < o_.minCutLevels) return still;
        double best = 1e9;
        int bestX = 0, bestY = 0;
        const int r = o_.motionSearchCells;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                const double d = LumaShifted(ta, tb, dx, dy);
                if (d < best) {
                    best = d;
                    bestX = dx;
                    bestY = dy;
                }
            }
        }
        // the rest of the motion, below a block, and zoom
        const MotionFit fit = FitMotion(ta, tb, bestX, bestY);
        if (fit.count > 0) best = std::min(best, fit.left / fit.count);
        return std::min(still, best + o_.chromaWeight * ChromaShifted(ta, tb, bestX / 2, bestY / 2));
    }

private:
    const ShotFeatures& f_;
    const ShotOptions& o_;
};

double Median(std::vector<double>& values) {
    if (values.empty()) return 0.0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    return values[mid];
}

// The value below which share q of the values lie (q in 0..1).
double Quantile(std::vector<double>& values, double q) {
    if (values.empty()) return 0.0;
    const size_t k = std::min(values.size() - 1, size_t(q * values.size()));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[k];
}

double Clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

// 0.5 at the threshold, 1 at twice it.
double ConfidenceFromRatio(double ratio) { return 0.5 + 0.5 * Clamp01(ratio - 1.0); }

struct Candidate {
    size_t frame = 0;
    CutKind kind = CutKind::Hard;
    double confidence = 0;
    size_t zoneStart = 0;  // pictures the transition touches
    size_t zoneEnd = 0;
    int rank = 0;  // which test found it: dark runs 0, mixtures 1, changes 2
};



// Key picture of a shot for the returning-shot comparison.
struct Key {
    float y[kCoarse];  // contrast-normalised luma (zero mean, unit spread)
    const float* u = nullptr;
    const float* v = nullptr;
    float meanY = 0, meanU = 0, meanV = 0;
    bool flat = false;
};

Key MakeKey(const Coarse& c, double flatSpread) {
    Key k;
    double sum = 0, squares = 0;
    for (int i = 0; i < kCoarse; ++i) {
        sum += c.y[i];
        squares += double(c.y[i]) * c.y[i];
    }
    const double mean = sum / kCoarse;
    const double spread = std::sqrt(std::max(0.0, squares / kCoarse - mean * mean));
    k.meanY = float(mean);
    k.flat = spread < flatSpread;
    const double scale = k.flat ? 0.0 : 1.0 / spread;
    for (int i = 0; i < kCoarse; ++i) k.y[i] = float((c.y[i] - mean) * scale);
    k.u = c.u;
    k.v = c.v;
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
    if (a.flat || b.flat) return a.flat == b.flat ? rest : std::max(rest, 2.0);
    double corr = Correlation(a, b, 0, 0);
    if (searchShift) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy) corr = std::max(corr, Correlation(a, b, dx, dy));
            }
        }
    }
    return std::max(rest, (1.0 - corr) / o.sameShotLayout);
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
        {"gradualShiftMatch", o.gradualShiftMatch},
        {"gradualUnexplained", o.gradualUnexplained},

        {"minShotSeconds", o.minShotSeconds},
        {"sameShotLayout", o.sameShotLayout},
        {"sameShotColourLevels", o.sameShotColourLevels},
        {"sameShotBrightnessLevels", o.sameShotBrightnessLevels},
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
    };
    for (const NonNegative& p : nonNegatives) {
        if (!(p.value >= 0) || !std::isfinite(p.value)) return std::string(p.name) + " must not be negative";
    }
    if (o.activityQuantile >= 1.0) return "activityQuantile must be below 1";
    if (o.minGradualSeconds >= o.maxGradualSeconds) return "minGradualSeconds must be below maxGradualSeconds";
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
    const size_t n = std::min(features.thumbs.size(), features.starts.size());
    if (n == 0) return result;

    // Picture duration: the median step of the start times.
    double frameSeconds = 0.04;
    if (n >= 2) {
        std::vector<double> steps;
        steps.reserve(n - 1);
        for (size_t i = 1; i < n; ++i) steps.push_back(ToSeconds(features.starts[i] - features.starts[i - 1]));
        const double median = Median(steps);
        if (median > 0) frameSeconds = median;
    } else if (features.lastStop > features.starts[0]) {
        frameSeconds = ToSeconds(features.lastStop - features.starts[0]);
    }
    auto frames = [&](double seconds) {
        return std::max<long>(1, std::lround(seconds / frameSeconds));
    };
    const long nl = static_cast<long>(n);

    std::vector<Stats> stats(n);
    std::vector<Histogram> histograms(n);
    std::vector<Coarse> coarse(n);
    for (size_t i = 0; i < n; ++i) {
        stats[i] = MakeStats(features.thumbs[i]);
        histograms[i] = MakeHistogram(features.thumbs[i]);
        coarse[i] = MakeCoarse(features.thumbs[i]);
    }
    auto coarseDistance = [&](const Coarse& a, const Coarse& b) {
        return MeanAbs(a.y, b.y) + o.chromaWeight * (MeanAbs(a.u, b.u) + MeanAbs(a.v, b.v));
    };
    const Measures measures(features, o);

    // Change to each picture from the one before.
    std::vector<double> change(n, 0.0), colourChange(n, 0.0);
    for (size_t i = 1; i < n; ++i) {
        change[i] = measures.Moved(i - 1, i);
        colourChange[i] = HistogramDistance(histograms[i - 1], histograms[i]);
    }

    std::vector<char> dark(n, 0);
    for (size_t i = 0; i < n; ++i) {
        dark[i] = stats[i].meanY <= o.darkLumaLevels && stats[i].spreadY <= o.darkSpreadLevels;
    }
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
            floor = std::min(floor, stats[i].meanY);
            named = named || blackHint[i];
        }
        if (b0 > 0 && b1 < nl - 1 && (floor <= o.blackLumaLevels || named)) {
            long cut = b0;
            for (long i = b0; i <= b1; ++i) {
                if (stats[i].meanY <= floor + o.darkFloorLevels) cut = i;
            }
            const double before = stats[b0 - 1].meanY, after = stats[b1 + 1].meanY;
            const double riseAfter = (b1 + 2 < nl ? stats[b1 + 2].meanY : after) - floor;
            const bool hardExit = after - stats[b1].meanY >= 0.5 * riseAfter;
            const bool hardEntry = before - stats[b0].meanY >= 0.5 * (stats[std::max(0L, b0 - 2)].meanY - floor);
            if (hardExit) cut = b1 + 1;
            Candidate c;
            c.frame = static_cast<size_t>(cut);
            c.kind = hardExit && hardEntry ? CutKind::Hard : CutKind::Fade;
            c.confidence = 0.5 + 0.5 * Clamp01((o.darkLumaLevels - floor) / (o.darkLumaLevels - kBlackLevel));
            long zs = b0, ze = b1 + 1;
            while (zs > 0 && b0 - zs < maxGradual && stats[zs - 1].meanY > stats[zs].meanY + o.fadeRampLevels) --zs;
            while (ze + 1 < nl && ze - b1 < maxGradual && stats[ze + 1].meanY > stats[ze].meanY + o.fadeRampLevels) ++ze;
            c.zoneStart = static_cast<size_t>(zs);
            c.zoneEnd = static_cast<size_t>(ze);
            c.rank = 0;
            candidates.push_back(c);
        }
        b0 = b1 + 1;
    }

    // Dissolves: the middle picture lies halfway between pictures w before
    // and after, at some scale w; then the whole window is checked.
    std::vector<long> scales;
    for (double w = std::max(2.0, double(frames(o.minGradualSeconds / 2))); w <= double(frames(o.maxGradualSeconds / 2));
         w *= 1.4) {
        const long s = std::lround(w);
        if (scales.empty() || s != scales.back()) scales.push_back(s);
    }
    const long minRise = std::max(3L, std::lround(0.8 * frames(o.minGradualSeconds)));
    struct Screened {
        long centre;
        long w;
        double residual;
    };
    std::vector<Screened> screened;
    for (long w : scales) {
        for (long i = w; i + w < nl; ++i) {
            const Coarse& a = coarse[i - w];
            const Coarse& b = coarse[i + w];
            const double d = coarseDistance(a, b);
            if (d < o.minGradualLevels) continue;
            const Coarse& m = coarse[i];
            const double r = MeanAbsMix(m.y, a.y, b.y, 0.5f) +
                             o.chromaWeight * (MeanAbsMix(m.u, a.u, b.u, 0.5f) + MeanAbsMix(m.v, a.v, b.v, 0.5f));
            if (r <= o.gradualMidResidual * d) screened.push_back({i, w, r / d});
        }
    }
    std::sort(screened.begin(), screened.end(), [](const Screened& a, const Screened& b) {
        return a.centre != b.centre ? a.centre < b.centre : a.residual < b.residual;
    });
    auto verify = [&](long c, long w, Candidate& out) {
        const Coarse& a = coarse[c - w];
        const Coarse& b = coarse[c + w];
        const double d = coarseDistance(a, b);
        if (d < o.minGradualLevels) return false;
        // Steady change (motion) changes as much just outside the window.
        const long m = std::max(2L, w);
        if (c - w - m < 0 || c + w + m >= nl) return false;
        // A moving shot is steady too when its steps, camera motion shifted
        // out, add up to little.
        auto steady = [&](long from, long to) {
            double moved = 0;
            for (long t = from + 1; t <= to; ++t) moved += change[t];
            return std::min(coarseDistance(coarse[from], coarse[to]), moved);
        };
        const double before = steady(c - w - m, c - w) / d;
        const double after = steady(c + w, c + w + m) / d;
        if (std::max(before, after) > o.gradualStability) return false;
        double norm = 0;
        for (int k = 0; k < kCoarse; ++k) {
            norm += double(b.y[k] - a.y[k]) * (b.y[k] - a.y[k]) + double(b.u[k] - a.u[k]) * (b.u[k] - a.u[k]) +
                    double(b.v[k] - a.v[k]) * (b.v[k] - a.v[k]);
        }
        if (norm <= 0) return false;
        // Every picture of the window on the line from a to b, rising.
        std::vector<double> alpha(2 * w + 1);
        double worst = 0, previous = -1e9;
        for (long t = c - w; t <= c + w; ++t) {
            const Coarse& p = coarse[t];
            double dot = 0;
            for (int k = 0; k < kCoarse; ++k) {
                dot += double(p.y[k] - a.y[k]) * (b.y[k] - a.y[k]) + double(p.u[k] - a.u[k]) * (b.u[k] - a.u[k]) +
                       double(p.v[k] - a.v[k]) * (b.v[k] - a.v[k]);
            }
            const double al = dot / norm;
            if (al < previous - o.gradualMonotonySlack) return false;
            previous = std::max(previous, al);
            const float af = float(al);
            const double r = MeanAbsMix(p.y, a.y, b.y, af) +
                             o.chromaWeight * (MeanAbsMix(p.u, a.u, b.u, af) + MeanAbsMix(p.v, a.v, b.v, af));
            worst = std::max(worst, r / d);
            if (worst > o.gradualResidual) return false;
            alpha[t - (c - w)] = al;
        }
        // The rise from a tenth to nine tenths of the mixture.
        long half = -1;
        for (long k = 0; k <= 2 * w; ++k) {
            if (alpha[k] >= 0.5) {
                half = k;
                break;
            }
        }
        if (half < 0) return false;
        long start = 0, end = 2 * w;
        for (long k = half; k >= 0; --k) {
            if (alpha[k] <= 0.1) {
                start = k;
                break;
            }
        }
        for (long k = half; k <= 2 * w; ++k) {
            if (alpha[k] >= 0.9) {
                end = k;
                break;
            }
        }
        if (end - start < minRise) return false;
        for (long k = start; k <= end; ++k) {
            if (dark[c - w + k]) return false;
        }
        // Camera motion over smooth pictures mixes linearly too: a small
        // global shift and zoom explain its steps...
        double total = 0, unexplained = 0;
        for (long t = c - w + start + 1; t <= c - w + end; ++t) {
            const double step = coarseDistance(coarse[t - 1], coarse[t]);
            total += step;
            unexplained += step * Unexplained(features.thumbs[t - 1], features.thumbs[t]);
        }
        const double unexplainedShare = total > 0 ? unexplained / total : 1.0;
        // ...or the end of the rise is its start shifted (up to a quarter
        // of the picture) or zoomed.
        const PictureThumb& ta = features.thumbs[c - w + start];
        const PictureThumb& tb = features.thumbs[c - w + end];
        const double still = LumaShifted(ta, tb, 0, 0);
        double shifted = still;
        for (int dy = -kLh / 4; dy <= kLh / 4; ++dy) {
            for (int dx = -kLw / 4; dx <= kLw / 4; ++dx) shifted = std::min(shifted, LumaShifted(ta, tb, dx, dy));
        }
        // zooms too, a few steps in and out with small shifts
        for (double scale : {0.7, 0.83, 1.2, 1.43}) {
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) shifted = std::min(shifted, LumaZoomed(ta, tb, scale, dx, dy));
            }
        }
        const double shiftMatch = still > 0 ? shifted / still : 0.0;
        const long centre = c - w + (start + end + 1) / 2;
        if (unexplainedShare < o.gradualUnexplained || shiftMatch < o.gradualShiftMatch) return false;
        out.frame = static_cast<size_t>(centre);
        out.kind = CutKind::Dissolve;
        out.confidence = 0.5 + 0.5 * Clamp01(1.0 - worst / o.gradualResidual);
        out.zoneStart = static_cast<size_t>(c - w + start);
        out.zoneEnd = static_cast<size_t>(c - w + end);
        out.rank = 1;
        return true;
    };
    constexpr int kChecksPerCentre = 4;
    for (size_t k = 0; k < screened.size();) {
        size_t e = k;
        while (e < screened.size() && screened[e].centre == screened[k].centre) ++e;
        // Widest scale first: the window holding the whole mixture.
        std::vector<Screened> group(screened.begin() + k, screened.begin() + e);
        std::sort(group.begin(), group.end(), [](const Screened& a, const Screened& b) { return a.w > b.w; });
        int checks = 0;
        for (const Screened& s : group) {
            if (checks++ >= kChecksPerCentre) break;
            Candidate c;
            if (verify(s.centre, s.w, c)) {
                candidates.push_back(c);
                break;
            }
        }
        k = e;
    }

    // Hard cuts against the local activity, flashes dropped.
    const long window = frames(o.activitySeconds);
    const long flash = std::lround(o.flashSeconds / frameSeconds);
    std::vector<double> around;
    for (long i = 1; i < nl; ++i) {
        const double s = change[i];
        if (s < o.minCutLevels) continue;
        if (s < change[i - 1] || (i + 1 < nl && s < change[i + 1])) continue;
        auto activity = [&](const std::vector<double>& values, double floor) {
            around.clear();
            for (long j = std::max(1L, i - window); j <= std::min(nl - 1, i + window); ++j) {
                if (std::labs(j - i) > 1) around.push_back(values[j]);
            }
            double level = std::max(floor, Quantile(around, o.activityQuantile));
            if (i - 2 >= 1) level = std::max(level, values[i - 2]);
            if (i + 2 < nl) level = std::max(level, values[i + 2]);
            return level;
        };
        const double need = hinted[i] ? o.hintedCutActivityRatio : o.cutActivityRatio;
        const double ratio = s / activity(change, o.activityFloorLevels);
        const double colourRatio =
            colourChange[i] >= o.minCutHistogram ? colourChange[i] / activity(colourChange, 0.02) : 0.0;
        const double best = std::max(ratio, colourRatio);
        if (best < need) continue;

        auto reverted = [&](long a, long b) {
            return measures.Moved(a, b) <= o.flashRevert * s ||
                   HistogramDistance(histograms[a], histograms[b]) <= o.flashRevert * colourChange[i];
        };
        bool isFlash = false;
        if (stats[i].meanY >= stats[i - 1].meanY + o.flashLiftLevels) {
            for (long j = 1; j <= flash && i + j < nl && !isFlash; ++j) isFlash = reverted(i - 1, i + j);
        }
        if (!isFlash && stats[i - 1].meanY >= stats[i].meanY + o.flashLiftLevels) {
            for (long j = 1; j <= flash && i - 1 - j >= 0 && !isFlash; ++j) isFlash = reverted(i - 1 - j, i);
        }
        if (isFlash) continue;
        Candidate c;
        c.frame = static_cast<size_t>(i);
        c.kind = CutKind::Hard;
        c.confidence = ConfidenceFromRatio(best / need);
        c.zoneStart = c.zoneEnd = c.frame;
        c.rank = 2;
        candidates.push_back(c);
    }

    // One cut per transition: dark runs before mixtures before changes, the
    // stronger first; none in a kept one's zone or within minShotSeconds of
    // its cut.
    // Of the windows on one dissolve, the widest holds all of it.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.rank == 1 && a.zoneEnd - a.zoneStart != b.zoneEnd - b.zoneStart)
            return a.zoneEnd - a.zoneStart > b.zoneEnd - b.zoneStart;
        if (a.confidence != b.confidence) return a.confidence > b.confidence;
        return a.frame < b.frame;
    });
    const long gap = frames(o.minShotSeconds);
    std::vector<Candidate> kept;
    for (const Candidate& c : candidates) {
        bool clash = false;
        for (const Candidate& k : kept) {
            if ((c.zoneStart < k.zoneEnd && c.zoneEnd > k.zoneStart) || std::labs(long(c.frame) - long(k.frame)) < gap) {
                clash = true;
                break;
            }
        }
        if (!clash && c.frame > 0 && c.frame < n) kept.push_back(c);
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
        for (int k = 0; k < o.keyFrames; ++k) {
            const long f = lo + std::lround((hi - lo) * (k + 0.5) / o.keyFrames);
            keys[s].push_back(MakeKey(coarse[f], o.flatSpreadLevels));
        }
    }
    // Mean levels bound the colour and brightness terms from below.
    auto lowerBound = [&](const Key& a, const Key& b) {
        return std::max(0.5 * (std::fabs(a.meanU - b.meanU) + std::fabs(a.meanV - b.meanV)) / o.sameShotColourLevels,
                        std::fabs(a.meanY - b.meanY) / o.sameShotBrightnessLevels);
    };
    constexpr double near = 2.0;  // close enough to try shifts
    std::vector<double> unshifted;
    auto shotDistance = [&](size_t a, size_t b, double bound) {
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
        return best;
    };
    // Each id is compared through its first shot and its latest two.
    constexpr size_t kLatestMembers = 2;
    std::vector<int> ids(shotCount, 0);
    std::vector<std::vector<size_t>> members(1, std::vector<size_t>{0});
    for (size_t s = 1; s < shotCount; ++s) {
        // a match is within every tolerance (distance at most 1);
        // shotDistance returns its bound when no pair is below it
        double best = std::nextafter(1.0, INFINITY);
        int match = -1;
        for (size_t id = 0; id < members.size(); ++id) {
            const std::vector<size_t>& m = members[id];
            for (size_t k = 0; k < m.size(); ++k) {
                if (k != 0 && k + kLatestMembers < m.size()) continue;
                const double d = shotDistance(s, m[k], best);
                if (d < best) {
                    best = d;
                    match = int(id);
                }
            }
        }
        if (match < 0) {
            match = int(members.size());
            members.emplace_back();
        }
        ids[s] = match;
        members[match].push_back(s);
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
