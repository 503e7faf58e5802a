#include "analysis/shots/CutFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace vorn::analysis {

namespace {

constexpr int kLw = PictureThumb::kLumaWidth;
constexpr int kLh = PictureThumb::kLumaHeight;
constexpr int kCw = PictureThumb::kChromaWidth;
constexpr int kCh = PictureThumb::kChromaHeight;
// A key picture moves when a shift of the picture before by up to
// kMotionCells luma cells each way halves a change of kMovingLevels or more.
constexpr int kMotionCells = 3;
constexpr double kMovingLevels = 2.0;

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

// Luma 16 bins, each chroma plane 8 bins, as counts in units of a bin's
// width: a value is shared between the two bins whose centres it lies
// between, so that the distance grows with a change of level instead of
// jumping where a flat picture crosses from one bin into the next.
struct Histogram {
    int y[16] = {};
    int u[8] = {};
    int v[8] = {};
};

template <int kBins>
void AddShared(int (&bins)[kBins], uint8_t value) {
    constexpr int width = 256 / kBins;
    const int x = int(value) - width / 2;  // from the first bin's centre
    if (x <= 0) {
        bins[0] += width;
    } else if (x >= (kBins - 1) * width) {
        bins[kBins - 1] += width;
    } else {
        const int bin = x / width, rest = x % width;
        bins[bin] += width - rest;
        bins[bin + 1] += rest;
    }
}

Histogram MakeHistogram(const PictureThumb& t) {
    Histogram h;
    for (uint8_t value : t.y) AddShared(h.y, value);
    for (uint8_t value : t.u) AddShared(h.u, value);
    for (uint8_t value : t.v) AddShared(h.v, value);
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
    return (dy / double(16 * kLw * kLh) + du / double(32 * kCoarse) + dv / double(32 * kCoarse)) / 6.0;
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

// The shift of b (up to r luma cells each way) that matches a best, and the
// mean absolute luma difference there.
double BestShift(const PictureThumb& a, const PictureThumb& b, int r, int* bestX, int* bestY) {
    double best = 1e9;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const double d = LumaShifted(a, b, dx, dy);
            if (d < best) {
                best = d;
                *bestX = dx;
                *bestY = dy;
            }
        }
    }
    return best;
}

// The share of the luma change from a to b (b shifted by dx, dy cells) that
// the tenth of the cells that change most carry: near 1 when only a strip
// or a spot of the picture changes.
double Concentration(const PictureThumb& a, const PictureThumb& b, int dx, int dy) {
    const int x0 = std::max(0, -dx), x1 = std::min(kLw, kLw - dx);
    const int y0 = std::max(0, -dy), y1 = std::min(kLh, kLh - dy);
    std::vector<int> change;
    change.reserve(size_t(kLw * kLh));
    long total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            change.push_back(std::abs(a.y[y * kLw + x] - b.y[(y + dy) * kLw + x + dx]));
            total += change.back();
        }
    }
    if (total == 0) return 0.0;
    const size_t top = std::max<size_t>(1, change.size() / 10);
    std::nth_element(change.begin(), change.begin() + long(top), change.end(), std::greater<int>());
    long most = 0;
    for (size_t k = 0; k < top; ++k) most += change[k];
    return double(most) / double(total);
}

// Mean absolute chroma difference (both planes) of a and b shifted by
// (dx, dy) luma cells, over the cells they share. Chroma cells are twice as
// large: an odd shift lies halfway between two of them, and b's value there
// is their mean.
double ChromaShifted(const PictureThumb& a, const PictureThumb& b, int dx, int dy) {
    const int ox0 = dx >= 0 ? dx / 2 : -((1 - dx) / 2), ox1 = ox0 + (dx & 1);
    const int oy0 = dy >= 0 ? dy / 2 : -((1 - dy) / 2), oy1 = oy0 + (dy & 1);
    const int x0 = std::max(0, -ox0), x1 = std::min(kCw, kCw - ox1);
    const int y0 = std::max(0, -oy0), y1 = std::min(kCh, kCh - oy1);
    int sum = 0;
    for (int y = y0; y < y1; ++y) {
        const int r0 = (y + oy0) * kCw, r1 = (y + oy1) * kCw;
        for (int x = x0; x < x1; ++x) {
            const int j = y * kCw + x;
            // four times b's value at the shifted place against four times a's
            const int u = b.u[r0 + x + ox0] + b.u[r0 + x + ox1] + b.u[r1 + x + ox0] + b.u[r1 + x + ox1];
            const int v = b.v[r0 + x + ox0] + b.v[r0 + x + ox1] + b.v[r1 + x + ox0] + b.v[r1 + x + ox1];
            sum += std::abs(4 * a.u[j] - u) + std::abs(4 * a.v[j] - v);
        }
    }
    return 0.25 * double(sum) / ((x1 - x0) * (y1 - y0));
}

// Mean distance (both planes) from each chroma cell of a to the range of b's
// cells around the place (dx, dy) luma cells on: the cells the shifted cell
// may overlap when the shift is off by up to a luma cell either way. A
// colour edge moving by less than a chroma cell can turn the cell it
// crosses into either neighbour's colour, which no shift of the block means
// matches; the range does.
double ChromaLoose(const PictureThumb& a, const PictureThumb& b, int dx, int dy) {
    // cells of b along one axis: three about an even shift, two at an odd one
    auto span = [](int d, int* lo, int* hi) {
        const int o = d >= 0 ? d / 2 : -((1 - d) / 2);
        *lo = (d & 1) ? o : o - 1;
        *hi = o + 1;
    };
    int lx, hx, ly, hy;
    span(dx, &lx, &hx);
    span(dy, &ly, &hy);
    int sum = 0, count = 0;
    for (int y = 0; y < kCh; ++y) {
        for (int x = 0; x < kCw; ++x) {
            int minU = 255, maxU = 0, minV = 255, maxV = 0;
            bool any = false;
            for (int by = std::max(0, y + ly); by <= std::min(kCh - 1, y + hy); ++by) {
                for (int bx = std::max(0, x + lx); bx <= std::min(kCw - 1, x + hx); ++bx) {
                    const int j = by * kCw + bx;
                    minU = std::min<int>(minU, b.u[j]);
                    maxU = std::max<int>(maxU, b.u[j]);
                    minV = std::min<int>(minV, b.v[j]);
                    maxV = std::max<int>(maxV, b.v[j]);
                    any = true;
                }
            }
            if (!any) continue;
            const int i = y * kCw + x;
            sum += std::max({0, minU - a.u[i], a.u[i] - maxU}) + std::max({0, minV - a.v[i], a.v[i] - maxV});
            ++count;
        }
    }
    return count > 0 ? double(sum) / count : 0.0;
}

// Mean absolute luma difference of a and b zoomed by scale about the centre
// and shifted by (dx, dy) blocks, b read between its blocks (linearly), over
// the blocks that stay inside b.
double LumaZoomed(const PictureThumb& a, const PictureThumb& b, double scale, int dx, int dy) {
    const double cx = 0.5 * (kLw - 1), cy = 0.5 * (kLh - 1);
    double sum = 0;
    int count = 0;
    for (int y = 0; y < kLh; ++y) {
        const double yb = cy + (y - cy) * scale + dy;
        const int y0 = int(std::floor(yb));
        if (y0 < 0 || y0 + 1 >= kLh) continue;
        const double fy = yb - y0;
        for (int x = 0; x < kLw; ++x) {
            const double xb = cx + (x - cx) * scale + dx;
            const int x0 = int(std::floor(xb));
            if (x0 < 0 || x0 + 1 >= kLw) continue;
            const double fx = xb - x0;
            const uint8_t* p = &b.y[y0 * kLw + x0];
            const double value = (1 - fy) * ((1 - fx) * p[0] + fx * p[1]) + fy * ((1 - fx) * p[kLw] + fx * p[kLw + 1]);
            sum += std::fabs(a.y[y * kLw + x] - value);
            ++count;
        }
    }
    return count > kLw * kLh / 4 ? sum / count : 1e9;
}

// Luma change from a to b (b shifted by dx, dy blocks) left after the best
// small global shift and zoom (least squares on the luma gradients), over
// the inner blocks they share: the sums of absolute change before and after
// the fit, and the count of blocks. With colour, the unshifted chroma planes
// join the fit (weighted by chromaWeight; a chroma cell spans two luma
// cells), for pictures whose pattern is mostly in their colour.
struct MotionFit {
    double total = 0;
    double left = 0;
    int count = 0;
};

MotionFit FitMotion(const PictureThumb& a, const PictureThumb& b, int dx, int dy, double chromaWeight = 0.0) {
    constexpr int kRows = kLw * kLh + 2 * kCw * kCh;
    double m[3][3] = {}, r[3] = {};
    double basis[kRows][3];
    double change[kRows];
    double weight[kRows];
    int count = 0;
    auto add = [&](double gx, double gy, double zoom, double delta, double w) {
        double* f = basis[count];
        f[0] = gx;
        f[1] = gy;
        f[2] = zoom;
        change[count] = delta;
        weight[count] = w;
        for (int u = 0; u < 3; ++u) {
            r[u] += w * f[u] * delta;
            for (int v = 0; v < 3; ++v) m[u][v] += w * f[u] * f[v];
        }
        ++count;
    };
    const int x0 = std::max(0, -dx) + 1, x1 = std::min(kLw, kLw - dx) - 1;
    const int y0 = std::max(0, -dy) + 1, y1 = std::min(kLh, kLh - dy) - 1;
    const double cx = 0.5 * (x0 + x1 - 1), cy = 0.5 * (y0 + y1 - 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int i = y * kLw + x, j = (y + dy) * kLw + x + dx;
            const double gx = 0.25 * (a.y[i + 1] - a.y[i - 1] + b.y[j + 1] - b.y[j - 1]);
            const double gy = 0.25 * (a.y[i + kLw] - a.y[i - kLw] + b.y[j + kLw] - b.y[j - kLw]);
            add(gx, gy, gx * (x - cx) + gy * (y - cy), double(b.y[j]) - a.y[i], 1.0);
        }
    }
    const int lumaRows = count;
    if (chromaWeight > 0 && dx == 0 && dy == 0) {
        const double ccx = 0.5 * (kCw - 1), ccy = 0.5 * (kCh - 1);
        for (const auto plane : {&PictureThumb::u, &PictureThumb::v}) {
            const auto& pa = a.*plane;
            const auto& pb = b.*plane;
            for (int y = 1; y + 1 < kCh; ++y) {
                for (int x = 1; x + 1 < kCw; ++x) {
                    const int i = y * kCw + x;
                    const double gx = 0.25 * (pa[i + 1] - pa[i - 1] + pb[i + 1] - pb[i - 1]);
                    const double gy = 0.25 * (pa[i + kCw] - pa[i - kCw] + pb[i + kCw] - pb[i - kCw]);
                    // the shift is counted in luma cells, half a chroma cell each
                    add(0.5 * gx, 0.5 * gy, gx * (x - ccx) + gy * (y - ccy), double(pb[i]) - pa[i], chromaWeight);
                }
            }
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
    fit.count = lumaRows;
    for (int i = 0; i < count; ++i) {
        fit.total += weight[i] * std::fabs(change[i]);
        fit.left += weight[i] * std::fabs(change[i] - coef[0] * basis[i][0] - coef[1] * basis[i][1] - coef[2] * basis[i][2]);
    }
    return fit;
}

// Share of the change from a to b that a small global shift and zoom do
// not explain (1 when nothing changes), in luma and weighted chroma.
double Unexplained(const PictureThumb& a, const PictureThumb& b, double chromaWeight) {
    const MotionFit fit = FitMotion(a, b, 0, 0, chromaWeight);
    return fit.total > 0 ? fit.left / fit.total : 1.0;
}


// The value below which share q of the values lie (q in 0..1).
double Quantile(std::vector<double>& values, double q) {
    if (values.empty()) return 0.0;
    const size_t k = std::min(values.size() - 1, size_t(q * values.size()));
    std::nth_element(values.begin(), values.begin() + k, values.end());
    return values[k];
}

// The fine contrast of a picture: within each 2 x 2 cells of the luma thumb
// the mean absolute departure from their mean, the value nine tenths of the
// blocks stay below.
double FineContrast(const PictureThumb& t) {
    std::vector<double> values;
    values.reserve(kCoarse);
    for (int by = 0; by < kCh; ++by) {
        for (int bx = 0; bx < kCw; ++bx) {
            const int i = 2 * by * kLw + 2 * bx;
            const int cells[4] = {t.y[i], t.y[i + 1], t.y[i + kLw], t.y[i + kLw + 1]};
            const double mean = 0.25 * (cells[0] + cells[1] + cells[2] + cells[3]);
            double dev = 0;
            for (int c : cells) dev += std::fabs(c - mean);
            values.push_back(0.25 * dev);
        }
    }
    return Quantile(values, 0.9);
}

double Clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

// The rise of a mixture's share (one value a picture) around its middle
// `half`: the last picture at a tenth or less before it and the first at nine
// tenths or more after it; *start and *end stay where no picture is.
void RiseBounds(const std::vector<double>& alpha, long half, long* start, long* end) {
    for (long k = half; k >= 0; --k) {
        if (alpha[static_cast<size_t>(k)] <= 0.1) {
            *start = k;
            break;
        }
    }
    for (long k = half; k < static_cast<long>(alpha.size()); ++k) {
        if (alpha[static_cast<size_t>(k)] >= 0.9) {
            *end = k;
            break;
        }
    }
}

// The largest rise of a mixture's share from one picture to the next over
// start..end: a cut jumps where a mixture rises evenly.
double LargestStep(const std::vector<double>& alpha, long start, long end) {
    double largest = 0;
    for (long k = start + 1; k <= end; ++k) largest = std::max(largest, alpha[size_t(k)] - alpha[size_t(k - 1)]);
    return largest;
}

// A third of the rise start..end at least is mixed a quarter to three
// quarters: a cut jumps over the middle of a mixture.
bool MixedMidway(const std::vector<double>& alpha, long start, long end) {
    long middle = 0;
    for (long k = start; k <= end; ++k) middle += alpha[size_t(k)] >= 0.25 && alpha[size_t(k)] <= 0.75;
    return 3 * middle >= end - start;
}

double CoarseDistance(const Coarse& a, const Coarse& b, double chromaWeight) {
    return MeanAbs(a.y, b.y) + chromaWeight * (MeanAbs(a.u, b.u) + MeanAbs(a.v, b.v));
}

// Mean absolute difference of m from the mixture of a and b at share alpha,
// luma and weighted chroma.
double MixResidual(const Coarse& m, const Coarse& a, const Coarse& b, float alpha, double chromaWeight) {
    return MeanAbsMix(m.y, a.y, b.y, alpha) +
           chromaWeight * (MeanAbsMix(m.u, a.u, b.u, alpha) + MeanAbsMix(m.v, a.v, b.v, alpha));
}

const float* Plane(const Coarse& c, int k) { return k == 0 ? c.y : k == 1 ? c.u : c.v; }

// Mean levels of the coarse planes and their variance (chroma weighted).
struct Moments {
    double mean[3];
    double variance;
};

// A side of a dissolve's window, pictures from..to beside its end picture:
// the largest change of the levels and of the variance from the end, the
// mean variance and the largest departure from it.
struct Side {
    double levels = 0, spread = 0, variance = 0, swing = 0;
};

// Where a spread test reads the share of the second shot: from the mean
// levels, or from the pattern of a still first or second shot.
enum class Share { Levels, FirstPattern, SecondPattern };

// The data of one call of Find: the per-picture measures of the pictures
// the tests read (indices into the thumbs of the call), and one method a
// test. Candidates are appended in the order LineMixtures, SpreadMixtures,
// HardCuts.
class Window {
public:
    // Measures the pictures [lo, hi); spans are the settings' durations in
    // pictures.
    Window(const std::vector<PictureThumb>& thumbs, const ShotOptions& options, const CutFinder::Spans& spans,
           size_t base, long lo, long hi);

    // Dissolves where every picture of the window lies on the line between
    // its ends, screened at the middle picture of each scale.
    void LineMixtures(const std::vector<long>& scales, long from, long to, std::vector<CutCandidate>& out) const;
    // Dissolves beside fast motion, read from the levels and variances of
    // the pictures; at each picture the widest scale that passes wins.
    // Only when gradualDip < 1 (the moments are measured then).
    void SpreadMixtures(const std::vector<long>& scales, long from, long to, std::vector<CutCandidate>& out) const;
    // Hard cuts against the local activity (spans.activity pictures on
    // either side), flashes reverting within spans.flash pictures dropped.
    void HardCuts(long from, long to, std::vector<CutCandidate>& out) const;

private:
    double Distance(long a, long b) const { return CoarseDistance(coarse_[a], coarse_[b], o_.chromaWeight); }
    // What Moved finds besides the change: the change measured loosely
    // and unshifted, and the best shift by whole cells.
    struct Step {
        double loose = 0;
        double plain = 0;  // unshifted
        int dx = 0, dy = 0;
    };
    double Moved(long a, long b, Step* step = nullptr) const;

    // The pictures each side of the window s..e reads: m, or where the
    // recording ends sooner all there is of its shot, at least need. False
    // when there are fewer.
    bool SidesOf(long s, long e, long m, long need, long* before, long* after) const;
    bool LineMixture(long c, long w, CutCandidate& found) const;
    bool SpreadMixture(long c, long w, Share how, CutCandidate& found) const;
    bool VarianceMixture(long c, long w, CutCandidate& found) const;
    bool FlatMixture(long c, long w, CutCandidate& found) const;
    bool PartStillMixture(long c, long w, bool firstStill, CutCandidate& found) const;
    // The rise of a mixture's share alpha over the window from picture s:
    // its middle *half (the first picture mixed halfway or more) and its
    // bounds (RiseBounds). False unless it is long enough, no step of it is
    // larger than gradualMaxStep (a cut jumps where a mixture rises evenly)
    // and no picture of it is dark.
    bool EvenRise(const std::vector<double>& alpha, long s, long* half, long* start, long* end) const;
    // The contrast of picture i against picture i - 1 over the place they
    // share after the best shift (their gain), and the share of picture i's
    // variance that the gain leaves; measured when a test first asks.
    struct Gain {
        double gain = 1.0;
        double left = 1.0;
        bool known = false;
    };
    const Gain& GainAt(long i) const;
    // For each cell of the coarse planes of picture i (luma, then both
    // chroma planes), how many pictures next to it, before or after, stay
    // within gradualStillCellLevels of it (counted as far as the longest
    // side a test reads); measured when a test first asks.
    const uint8_t* StillRuns(long i, bool before) const;
    // steps: also when a small global shift and zoom explain the steps.
    bool CameraMotion(long from, long to, bool steps) const;
    // Picture to is picture from shifted (up to a quarter of the picture) or
    // zoomed, in luma, in luma and chroma or in chroma alone.
    bool Reframed(long from, long to) const;
    double Steady(long from, long to) const;
    // The candidate of a dissolve whose test read the pictures first..last.
    CutCandidate Dissolve(long first, long last, long zoneStart, long zoneEnd, long centre, double strength,
                          bool bySpread) const;

    // Weight of coarse plane k in the moments (luma, then both chroma planes).
    double Weight(int k) const { return k == 0 ? 1.0 : o_.chromaWeight; }
    Moments MomentsOf(const Coarse& c) const;
    // The variance of picture i's coarse planes (measured now when the
    // spread tests do not run).
    double Variance(long i) const { return moments_.empty() ? MomentsOf(coarse_[i]).variance : moments_[i].variance; }
    double Covariance(long i, long j) const;
    double MeanDistance(const Moments& a, const Moments& b) const;
    Side SideOf(long from, long to, long end) const;
    bool Still(long from, long to, long end, double change) const;

    double Activity(const std::vector<double>& values, long i, long window, double floor,
                    std::vector<double>& around) const;
    bool IsFlash(long i) const;
    // values[i] (a change from the picture before) against the activity of
    // the same measure about it (Activity, around its scratch).
    double Ratio(const std::vector<double>& values, long i, double floor, std::vector<double>& around) const;
    // The strength of a hard cut at picture i (0 below need, for a flash or
    // a change of a strip).
    double CutStrength(long i, double need) const;
    // A hard cut (at cutActivityRatio) at a picture of from..to: the level
    // and pattern tests read no side across one. Pictures too near the
    // window's edges to measure their activity count as none.
    bool CutAmong(long from, long to) const;

    const std::vector<PictureThumb>& thumbs_;
    const ShotOptions& o_;
    const CutFinder::Spans spans_;
    const size_t base_;
    const long nl_;
    const long lo_, hi_;
    std::vector<Stats> stats_;
    std::vector<Histogram> histograms_;
    std::vector<Coarse> coarse_;
    std::vector<double> change_;        // from the picture before, camera motion shifted out
    std::vector<double> looseChange_;   // the same measured loosely (Moved)
    std::vector<double> plainChange_;   // and unshifted
    std::vector<std::array<int8_t, 2>> shift_;  // the best shift by whole cells there
    std::vector<double> colourChange_;  // histogram distance from the picture before
    // the share of the step from the picture before that camera motion does
    // not explain, measured when a test first asks (below 0 until then)
    mutable std::vector<double> unexplained_;
    mutable std::vector<Gain> gain_;
    struct Runs {
        bool known = false;
        uint8_t cells[3 * kCoarse];
    };
    mutable std::vector<Runs> runsBefore_, runsAfter_;  // empty until a test asks
    mutable std::vector<signed char> cut_;  // a hard cut at the picture (below 0: not yet asked)
    std::vector<char> dark_;
    std::vector<Moments> moments_;      // only when the spread tests run
};

Window::Window(const std::vector<PictureThumb>& thumbs, const ShotOptions& options, const CutFinder::Spans& spans,
               size_t base, long lo, long hi)
    : thumbs_(thumbs),
      o_(options),
      spans_(spans),
      base_(base),
      nl_(long(thumbs.size())),
      lo_(lo),
      hi_(hi),
      stats_(thumbs.size()),
      histograms_(thumbs.size()),
      coarse_(thumbs.size()),
      change_(thumbs.size(), 0.0),
      looseChange_(thumbs.size(), 0.0),
      plainChange_(thumbs.size(), 0.0),
      shift_(thumbs.size(), {0, 0}),
      colourChange_(thumbs.size(), 0.0),
      unexplained_(thumbs.size(), -1.0),
      gain_(thumbs.size()),
      cut_(thumbs.size(), -1),
      dark_(thumbs.size(), 0) {
    for (long i = lo; i < hi; ++i) {
        stats_[i] = MakeStats(thumbs_[i]);
        histograms_[i] = MakeHistogram(thumbs_[i]);
        coarse_[i] = MakeCoarse(thumbs_[i]);
    }
    for (long i = std::max(1L, lo); i < hi; ++i) {
        Step step;
        change_[i] = Moved(i - 1, i, &step);
        looseChange_[i] = step.loose;
        plainChange_[i] = step.plain;
        shift_[i] = {int8_t(step.dx), int8_t(step.dy)};
        colourChange_[i] = HistogramDistance(histograms_[i - 1], histograms_[i]);
    }
    for (long i = lo; i < hi; ++i) {
        dark_[i] = stats_[i].meanY <= o_.darkLumaLevels && stats_[i].spreadY <= o_.darkSpreadLevels;
    }
    if (o_.gradualDip < 1.0) {
        moments_.resize(thumbs.size());
        for (long i = lo; i < hi; ++i) moments_[i] = MomentsOf(coarse_[i]);
    }
}

// Change from a to b after the best global shift and zoom (camera motion);
// below minCutLevels unshifted it is no cut anyway and stays unshifted.
// The loose change lets the colour take any value of the cells about its
// shifted place (ChromaLoose).
double Window::Moved(long a, long b, Step* step) const {
    const PictureThumb& ta = thumbs_[a];
    const PictureThumb& tb = thumbs_[b];
    const double still = LumaShifted(ta, tb, 0, 0) + o_.chromaWeight * ChromaShifted(ta, tb, 0, 0);
    if (step) *step = Step{still, still, 0, 0};
    if (still < o_.minCutLevels) return still;
    int bestX = 0, bestY = 0;
    double best = BestShift(ta, tb, o_.motionSearchCells, &bestX, &bestY);
    // the rest of the motion, below a block, and zoom
    const MotionFit fit = FitMotion(ta, tb, bestX, bestY);
    if (fit.count > 0) best = std::min(best, fit.left / fit.count);
    if (step) *step = Step{std::min(still, best + o_.chromaWeight * ChromaLoose(ta, tb, bestX, bestY)), still, bestX, bestY};
    return std::min(still, best + o_.chromaWeight * ChromaShifted(ta, tb, bestX, bestY));
}

void Window::LineMixtures(const std::vector<long>& scales, long from, long to, std::vector<CutCandidate>& out) const {
    // The middle picture lies halfway between the pictures w before and
    // after, at some scale w; then the whole window is checked.
    struct Screened {
        long centre;
        long w;
        double residual;
    };
    std::vector<Screened> screened;
    for (long w : scales) {
        for (long i = std::max(w, from); i < to && i + w < nl_; ++i) {
            const double d = Distance(i - w, i + w);
            if (d < o_.minGradualLevels) continue;
            const double r = MixResidual(coarse_[i], coarse_[i - w], coarse_[i + w], 0.5f, o_.chromaWeight);
            if (r <= o_.gradualMidResidual * d) screened.push_back({i, w, r / d});
        }
    }
    std::sort(screened.begin(), screened.end(), [](const Screened& a, const Screened& b) {
        return a.centre != b.centre ? a.centre < b.centre : a.residual < b.residual;
    });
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
            CutCandidate c;
            if (LineMixture(s.centre, s.w, c)) {
                out.push_back(c);
                break;
            }
        }
        k = e;
    }
}

// A moving shot is steady when its steps, camera motion shifted out, add up
// to little.
double Window::Steady(long from, long to) const {
    double moved = 0;
    for (long t = from + 1; t <= to; ++t) moved += change_[t];
    return std::min(Distance(from, to), moved);
}

CutCandidate Window::Dissolve(long first, long last, long zoneStart, long zoneEnd, long centre, double strength,
                              bool bySpread) const {
    CutCandidate c;
    c.frame = base_ + size_t(centre);
    c.kind = CutKind::Dissolve;
    c.strength = strength;
    c.zoneStart = base_ + size_t(zoneStart);
    c.zoneEnd = base_ + size_t(zoneEnd);
    c.bySpread = bySpread;
    c.windowStart = base_ + size_t(first);
    c.windowEnd = base_ + size_t(last);
    return c;
}

bool Window::SidesOf(long s, long e, long m, long need, long* before, long* after) const {
    *before = std::min(m, s);
    *after = std::min(m, nl_ - 1 - e);
    return *before >= need && *after >= need;
}

// The window c - w..c + w is a dissolve when its sides are steady and every
// picture lies on the line from its first to its last, rising.
bool Window::LineMixture(long c, long w, CutCandidate& found) const {
    const Coarse& a = coarse_[c - w];
    const Coarse& b = coarse_[c + w];
    const double d = Distance(c - w, c + w);
    if (d < o_.minGradualLevels) return false;
    // Steady change (motion) changes as much just outside the window, over
    // as long (a shorter side at an end of the recording counts at that rate).
    const long m = std::max(2L, w);
    long mb, ma;
    if (!SidesOf(c - w, c + w, m, 2, &mb, &ma)) return false;
    const double before = Steady(c - w - mb, c - w) * double(m) / double(mb) / d;
    const double after = Steady(c + w, c + w + ma) * double(m) / double(ma) / d;
    if (std::max(before, after) > o_.gradualStability) return false;
    double norm = 0;
    for (int k = 0; k < kCoarse; ++k) {
        norm += double(b.y[k] - a.y[k]) * (b.y[k] - a.y[k]) + double(b.u[k] - a.u[k]) * (b.u[k] - a.u[k]) +
                double(b.v[k] - a.v[k]) * (b.v[k] - a.v[k]);
    }
    if (norm <= 0) return false;
    std::vector<double> alpha(2 * w + 1);
    double worst = 0, previous = -1e9;
    for (long t = c - w; t <= c + w; ++t) {
        const Coarse& p = coarse_[t];
        double dot = 0;
        for (int k = 0; k < kCoarse; ++k) {
            dot += double(p.y[k] - a.y[k]) * (b.y[k] - a.y[k]) + double(p.u[k] - a.u[k]) * (b.u[k] - a.u[k]) +
                   double(p.v[k] - a.v[k]) * (b.v[k] - a.v[k]);
        }
        const double al = dot / norm;
        if (al < previous - o_.gradualMonotonySlack) return false;
        previous = std::max(previous, al);
        worst = std::max(worst, MixResidual(p, a, b, float(al), o_.chromaWeight) / d);
        if (worst > o_.gradualResidual) return false;
        alpha[t - (c - w)] = al;
    }
    // The rise from a tenth to nine tenths of the mixture; a cut into a
    // moving shot jumps onto the line.
    long half, start, end;
    if (!EvenRise(alpha, c - w, &half, &start, &end)) return false;
    const long centre = c - w + half;
    // Mixed at share s, two patterns of variances v and w have at most the
    // variance ((1 - s) sqrt(v) + s sqrt(w))^2 (as much only when they are
    // one pattern): more is no mixture, but a smooth picture panning along
    // the line.
    const double vs = Variance(c - w + start), ve = Variance(c - w + end), vm = Variance(centre);
    const double sm = Clamp01(alpha[centre - (c - w)]);
    const double most = (1 - sm) * std::sqrt(vs) + sm * std::sqrt(ve);
    if (std::max(vs, ve) >= o_.flatSpreadLevels * o_.flatSpreadLevels && vm > most * most) return false;
    if (CameraMotion(c - w + start, c - w + end, true)) return false;
    found = Dissolve(c - w, c + w, c - w + start, c - w + end, centre,
                     0.5 + 0.5 * Clamp01(1.0 - worst / o_.gradualResidual), false);
    return true;
}

bool Window::EvenRise(const std::vector<double>& alpha, long s, long* half, long* start, long* end) const {
    const auto middle = std::find_if(alpha.begin(), alpha.end(), [](double a) { return a >= 0.5; });
    if (middle == alpha.end()) return false;
    *half = long(middle - alpha.begin());
    *start = 0;
    *end = long(alpha.size()) - 1;
    RiseBounds(alpha, *half, start, end);
    if (*end - *start < spans_.minRise) return false;
    if (LargestStep(alpha, *start, *end) > o_.gradualMaxStep) return false;
    for (long k = *start; k <= *end; ++k) {
        if (dark_[s + k]) return false;
    }
    return true;
}

// Camera motion over smooth pictures mixes linearly too: a small global
// shift and zoom explain the steps from picture from to picture to, or the
// last is the first shifted (up to a quarter of the picture) or zoomed, or
// so is each half's last its first.
bool Window::CameraMotion(long from, long to, bool steps) const {
    double total = 0, unexplained = 0;
    for (long t = from + 1; steps && t <= to; ++t) {
        const double step = Distance(t - 1, t);
        total += step;
        if (unexplained_[t] < 0) unexplained_[t] = Unexplained(thumbs_[t - 1], thumbs_[t], o_.chromaWeight);
        unexplained += step * unexplained_[t];
    }
    if (steps && (total > 0 ? unexplained / total : 1.0) < o_.gradualUnexplained) return true;
    if (Reframed(from, to)) return true;
    // a pan beyond the reach of the shift search over the whole mixture is
    // within it over each half
    const long middle = (from + to) / 2;
    return to - from >= 4 && Reframed(from, middle) && Reframed(middle, to);
}

bool Window::Reframed(long from, long to) const {
    const PictureThumb& ta = thumbs_[from];
    const PictureThumb& tb = thumbs_[to];
    const double still = LumaShifted(ta, tb, 0, 0), stillChroma = ChromaShifted(ta, tb, 0, 0);
    const double stillColour = still + o_.chromaWeight * stillChroma;
    double shifted = still, shiftedColour = stillColour, shiftedChroma = stillChroma;
    for (int dy = -kLh / 4; dy <= kLh / 4; ++dy) {
        for (int dx = -kLw / 4; dx <= kLw / 4; ++dx) {
            const double luma = LumaShifted(ta, tb, dx, dy), chroma = ChromaShifted(ta, tb, dx, dy);
            shifted = std::min(shifted, luma);
            shiftedColour = std::min(shiftedColour, luma + o_.chromaWeight * chroma);
            shiftedChroma = std::min(shiftedChroma, chroma);
        }
    }
    // zooms too, in steps of 5 % in and out with small shifts
    for (int k = -7; k <= 7; ++k) {
        if (k == 0) continue;
        const double scale = std::pow(1.05, k);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) shifted = std::min(shifted, LumaZoomed(ta, tb, scale, dx, dy));
        }
    }
    if ((still > 0 ? shifted / still : 0.0) < o_.gradualShiftMatch) return true;
    // and in colour, for pictures whose pattern is mostly in their chroma
    if (stillColour > 0 && shiftedColour / stillColour < o_.gradualShiftMatch) return true;
    // or in the chroma alone, for a layout of colour under a texture that
    // changes as it goes (no shift matches its luma); a change of chroma
    // within a flat picture's spread tells nothing
    return stillChroma >= o_.flatSpreadLevels && shiftedChroma / stillChroma < o_.gradualShiftMatch;
}

Moments Window::MomentsOf(const Coarse& c) const {
    Moments mo;
    mo.variance = 0;
    for (int k = 0; k < 3; ++k) {
        const float* v = Plane(c, k);
        double sum = 0, squares = 0;
        for (int j = 0; j < kCoarse; ++j) {
            sum += v[j];
            squares += double(v[j]) * v[j];
        }
        mo.mean[k] = sum / kCoarse;
        mo.variance += Weight(k) * std::max(0.0, squares / kCoarse - mo.mean[k] * mo.mean[k]);
    }
    return mo;
}

// Covariance of the patterns of pictures i and j.
double Window::Covariance(long i, long j) const {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const float* a = Plane(coarse_[i], k);
        const float* b = Plane(coarse_[j], k);
        const double ma = moments_[i].mean[k], mb = moments_[j].mean[k];
        double part = 0;
        for (int x = 0; x < kCoarse; ++x) part += (a[x] - ma) * (b[x] - mb);
        sum += Weight(k) * part / kCoarse;
    }
    return sum;
}

double Window::MeanDistance(const Moments& a, const Moments& b) const {
    double d = 0;
    for (int k = 0; k < 3; ++k) d += Weight(k) * std::fabs(a.mean[k] - b.mean[k]);
    return d;
}

Side Window::SideOf(long from, long to, long end) const {
    // sums in locals: the record returned might alias the moments
    const Moments* m = moments_.data();
    double levels = 0, spread = 0, variance = 0, swing = 0;
    for (long t = from; t <= to; ++t) {
        levels = std::max(levels, MeanDistance(m[t], m[end]));
        spread = std::max(spread, std::fabs(m[t].variance - m[end].variance));
        variance += m[t].variance;
    }
    variance /= double(to - from + 1);
    for (long t = from; t <= to; ++t) swing = std::max(swing, std::fabs(m[t].variance - variance));
    Side out;
    out.levels = levels;
    out.spread = spread;
    out.variance = variance;
    out.swing = swing;
    return out;
}

// The pictures from..to stay within change of picture end and keep its
// pattern in place.
bool Window::Still(long from, long to, long end, double change) const {
    for (long t = from; t <= to; ++t) {
        if (Distance(t, end) > change) return false;
    }
    for (long t = from; t <= to; ++t) {
        if (Covariance(t, end) < (1.0 - o_.gradualMonotonySlack) * moments_[end].variance) return false;
    }
    return true;
}

// The share a of the second shot is read from the mean levels of the
// pictures (on the line between the ends of the window, both sides keeping
// their levels), or from how much of the pattern of a still shot on one side
// is left in place (the other side may move); then the variance of the
// pictures follows the mixture of two unrelated pictures, (1 - a)^2 of the
// first's plus a^2 of the second's: halfway, half the mean of the two. One
// shot of much more contrast than the other is VarianceMixture's.
void Window::SpreadMixtures(const std::vector<long>& scales, long from, long to, std::vector<CutCandidate>& out) const {
    for (long c = from; c < to; ++c) {
        bool done = false;
        for (auto w = scales.rbegin(); w != scales.rend() && !done; ++w) {
            for (Share how : {Share::Levels, Share::FirstPattern, Share::SecondPattern}) {
                CutCandidate found;
                if (SpreadMixture(c, *w, how, found)) {
                    out.push_back(found);
                    done = true;
                    break;
                }
            }
            CutCandidate found;
            if (!done && o_.gradualDominance > 0 && VarianceMixture(c, *w, found)) {
                out.push_back(found);
                done = true;
            }
            if (!done && o_.gradualGainFit > 0 && FlatMixture(c, *w, found)) {
                out.push_back(found);
                done = true;
            }
            for (bool firstStill : {true, false}) {
                if (!done && o_.gradualStillCellLevels > 0 && PartStillMixture(c, *w, firstStill, found)) {
                    out.push_back(found);
                    done = true;
                }
            }
        }
    }
}

bool Window::SpreadMixture(long c, long w, Share how, CutCandidate& found) const {
    // a still side holds still for gradualStillSeconds at least
    const long need = how == Share::Levels ? 2L : spans_.stillSide;
    const long s = c - w, e = c + w;
    long mb, ma;
    if (!SidesOf(s, e, std::max(need, w), need, &mb, &ma)) return false;
    const Moments& a = moments_[s];
    const Moments& b = moments_[e];
    // the cheap tests first: the levels and variances of the sides
    const Side before = SideOf(s - mb, s, s), after = SideOf(e, e + ma, e);
    double va = a.variance, vb = b.variance;
    if (how == Share::FirstPattern) vb = after.variance;  // the first shot still, the second may move
    if (how == Share::SecondPattern) va = before.variance;
    const double ends = 0.5 * (va + vb), larger = std::max(va, vb);
    if (!(moments_[c].variance <= o_.gradualDip * ends)) return false;
    const double levels = MeanDistance(a, b);
    switch (how) {
        case Share::Levels:
            if (levels < o_.gradualMeanLevels) return false;
            if (std::max(before.levels, after.levels) > o_.gradualStability * levels) return false;
            if (std::max(before.spread, after.spread) > o_.gradualSpreadFit * larger) return false;
            break;
        case Share::FirstPattern:
            if (va < o_.gradualPatternVariance * vb || after.swing > o_.gradualSideSwing * larger) return false;
            break;
        case Share::SecondPattern:
            if (vb < o_.gradualPatternVariance * va || before.swing > o_.gradualSideSwing * larger) return false;
            break;
    }
    const double d = Distance(s, e);
    if (d < o_.minGradualLevels) return false;
    // a side is one shot, still or steady: another shot after a cut is none
    if (CutAmong(s - mb + 1, e + ma)) return false;
    if (how == Share::FirstPattern && !Still(s - mb, s, s, o_.gradualStability * d)) return false;
    if (how == Share::SecondPattern && !Still(e, e + ma, e, o_.gradualStability * d)) return false;
    // the model holds for unrelated pictures only
    if (std::fabs(Covariance(s, e)) > o_.gradualUnrelated * std::sqrt(a.variance * b.variance)) return false;
    double norm = 0;
    for (int k = 0; k < 3; ++k) norm += Weight(k) * (b.mean[k] - a.mean[k]) * (b.mean[k] - a.mean[k]);
    double previous = -1e9, worstFit = 0;
    std::vector<double> alpha(2 * w + 1);
    for (long t = s; t <= e; ++t) {
        if (dark_[t]) return false;
        const Moments& p = moments_[t];
        double al = 0;
        if (how == Share::Levels) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += Weight(k) * (p.mean[k] - a.mean[k]) * (b.mean[k] - a.mean[k]);
            al = Clamp01(dot / norm);
            double off = 0;
            for (int k = 0; k < 3; ++k) {
                off += Weight(k) * std::fabs(p.mean[k] - (a.mean[k] + al * (b.mean[k] - a.mean[k])));
            }
            if (off > o_.gradualResidual * levels) return false;
        } else if (how == Share::FirstPattern) {
            al = Clamp01(1.0 - Covariance(t, s) / va);
        } else {
            al = Clamp01(Covariance(t, e) / vb);
        }
        if (al < previous - o_.gradualMonotonySlack) return false;
        previous = std::max(previous, al);
        const double model = (1 - al) * (1 - al) * va + al * al * vb;
        worstFit = std::max(worstFit, std::fabs(p.variance - model) / larger);
        if (worstFit > o_.gradualSpreadFit) return false;
        alpha[t - s] = al;
    }
    long half, start, end;
    // an even rise, halfway at the dip
    if (!EvenRise(alpha, s, &half, &start, &end) || !MixedMidway(alpha, start, end)) return false;
    if (!(moments_[s + half].variance <= o_.gradualDip * ends)) return false;
    if (CameraMotion(s + start, s + end, true)) return false;
    found = Dissolve(s, e, s + start, s + end, s + half,
                     0.5 + 0.5 * Clamp01(1.0 - worstFit / o_.gradualSpreadFit), true);
    return true;
}

namespace {

// The cells of each coarse plane a test reads, and their count.
struct CellMask {
    bool on[3][kCoarse];
    int count[3];
};

// Two pictures over the cells of a mask: their covariance and variances,
// the chroma planes weighted (a plane of fewer than two cells left out).
struct MaskedMoments {
    double covariance = 0, first = 0, second = 0;
};

MaskedMoments MomentsOver(const CellMask& mask, const Coarse& a, const Coarse& b, double chromaWeight) {
    MaskedMoments out;
    for (int k = 0; k < 3; ++k) {
        if (mask.count[k] < 2) continue;
        const float* pa = Plane(a, k);
        const float* pb = Plane(b, k);
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        for (int x = 0; x < kCoarse; ++x) {
            if (!mask.on[k][x]) continue;
            sa += pa[x];
            sb += pb[x];
            saa += double(pa[x]) * pa[x];
            sbb += double(pb[x]) * pb[x];
            sab += double(pa[x]) * pb[x];
        }
        const double n = mask.count[k], meanA = sa / n, meanB = sb / n, weight = k == 0 ? 1.0 : chromaWeight;
        out.covariance += weight * (sab / n - meanA * meanB);
        out.first += weight * std::max(0.0, saa / n - meanA * meanA);
        out.second += weight * std::max(0.0, sbb / n - meanB * meanB);
    }
    return out;
}

}  // namespace

// A still shot whose picture moves in part (a texture changing in place,
// an object crossing a still backdrop) mixing with a shot that may move:
// over the cells the still side keeps, the share is read from its pattern
// as the pattern tests read it from a wholly still side.
bool Window::PartStillMixture(long c, long w, bool firstStill, CutCandidate& found) const {
    const long s = c - w, e = c + w;
    // the still side holds longer: a pan turning holds some cells for a moment
    long mb, ma, stillBefore, stillAfter;
    if (!SidesOf(s, e, std::max(spans_.stillSide, w), spans_.stillSide, &mb, &ma) ||
        !SidesOf(s, e, std::max(spans_.partStillSide, w), spans_.partStillSide, &stillBefore, &stillAfter)) {
        return false;
    }
    if (firstStill) {
        mb = stillBefore;
    } else {
        ma = stillAfter;
    }
    const Side before = SideOf(s - mb, s, s), after = SideOf(e, e + ma, e);
    // the cheap tests first, on the whole picture: it dips mixed halfway
    const double whole = 0.5 * (before.variance + after.variance);
    if (!(moments_[c].variance <= o_.gradualDip * whole)) return false;
    const double d = Distance(s, e);
    if (d < o_.minGradualLevels) return false;
    const long still = firstStill ? s : e;
    const long sideFrom = firstStill ? s - mb : e, sideTo = firstStill ? s : e + ma;
    const long moveFrom = firstStill ? e : s - mb, moveTo = firstStill ? e + ma : s;
    // the cells that hold their level all along the still side
    const uint8_t* runs = StillRuns(still, firstStill);
    const long side = sideTo - sideFrom;
    CellMask mask;
    int cells = 0;
    for (int k = 0; k < 3; ++k) {
        mask.count[k] = 0;
        for (int x = 0; x < kCoarse; ++x) {
            mask.on[k][x] = runs[k * kCoarse + x] >= side;
            mask.count[k] += mask.on[k][x];
        }
        cells += mask.count[k];
    }
    // a wholly still side is the pattern tests'
    if (mask.count[0] < o_.gradualStillCells * kCoarse || cells == 3 * kCoarse) return false;
    if (CutAmong(s - mb + 1, e + ma)) return false;
    auto over = [&](long i, long j) { return MomentsOver(mask, coarse_[i], coarse_[j], o_.chromaWeight); };
    const double vs = over(still, still).first;
    // the moving side over the same cells: its mean variance and swing
    std::vector<double> moving;
    for (long t = moveFrom; t <= moveTo; ++t) moving.push_back(over(t, t).first);
    double vm = 0;
    for (double v : moving) vm += v;
    vm /= double(moving.size());
    const double larger = std::max(vs, vm);
    for (double v : moving) {
        if (std::fabs(v - vm) > o_.gradualSideSwing * larger) return false;
    }
    // both patterned: beside a flat picture the flat-colour test reads the share
    const double flat = o_.flatSpreadLevels * o_.flatSpreadLevels;
    if (vs < o_.gradualPatternVariance * vm || !(vs > flat) || !(vm > flat)) return false;
    // the still side keeps its pattern over the cells, which the other
    // end's does not resemble
    for (long t = sideFrom; t <= sideTo; ++t) {
        if (over(t, still).covariance < (1.0 - o_.gradualMonotonySlack) * vs) return false;
    }
    const MaskedMoments across = over(s, e);
    if (std::fabs(across.covariance) > o_.gradualUnrelated * std::sqrt(across.first * across.second)) return false;
    const double va = firstStill ? vs : vm, vb = firstStill ? vm : vs;
    double previous = -1e9, worstFit = 0;
    std::vector<double> alpha(2 * w + 1), variance(2 * w + 1);
    for (long t = s; t <= e; ++t) {
        if (dark_[t]) return false;
        const MaskedMoments m = over(t, still);
        const double vt = m.first, kept = m.covariance / vs;
        const double al = Clamp01(firstStill ? 1.0 - kept : kept);
        if (al < previous - o_.gradualMonotonySlack) return false;
        previous = std::max(previous, al);
        const double model = (1 - al) * (1 - al) * va + al * al * vb;
        worstFit = std::max(worstFit, std::fabs(vt - model) / larger);
        if (worstFit > o_.gradualSpreadFit) return false;
        alpha[t - s] = al;
        variance[t - s] = vt;
    }
    long half, start, end;
    if (!EvenRise(alpha, s, &half, &start, &end) || !MixedMidway(alpha, start, end)) return false;
    if (!(variance[half] <= o_.gradualDip * 0.5 * (va + vb))) return false;
    if (CameraMotion(s + start, s + end, true)) return false;
    found = Dissolve(s, e, s + start, s + end, s + half,
                     0.5 + 0.5 * Clamp01(1.0 - worstFit / o_.gradualSpreadFit), true);
    return true;
}

// One shot of much more contrast than the other, which may both move: the
// share s of the stronger follows from the variance alone, s^2 v + (1 - s)^2 w
// for variances v and w, where it is above the curve's low point
// (2 w / (v + w)). There the share must rise in a straight line through one
// half (the middle of the mixture), and where the stronger shot makes up
// half of it or more, the mean levels it leaves to that shot must lie
// within those it shows alone.
bool Window::VarianceMixture(long c, long w, CutCandidate& found) const {
    const long s = c - w, e = c + w;
    long mb, ma;
    if (!SidesOf(s, e, std::max(2L, w), 2, &mb, &ma)) return false;
    const Side before = SideOf(s - mb, s, s), after = SideOf(e, e + ma, e);
    const bool secondStronger = after.variance >= before.variance;
    const double vs = std::max(before.variance, after.variance), vw = std::min(before.variance, after.variance);
    if (!(vs >= o_.gradualDominance * vw)) return false;
    if (std::max(before.swing, after.swing) > o_.gradualSideSwing * vs) return false;
    if (!(moments_[c].variance <= o_.gradualDip * 0.5 * (vs + vw))) return false;
    const double d = Distance(s, e);
    if (d < o_.minGradualLevels) return false;
    const Moments& a = moments_[s];
    const Moments& b = moments_[e];
    if (std::fabs(Covariance(s, e)) > o_.gradualUnrelated * std::sqrt(a.variance * b.variance)) return false;
    // the levels of the stronger shot alone
    const long strongFrom = secondStronger ? e : s - mb, strongTo = secondStronger ? e + ma : s;
    double low[3], high[3];
    for (int k = 0; k < 3; ++k) {
        low[k] = 1e9;
        high[k] = -1e9;
        for (long t = strongFrom; t <= strongTo; ++t) {
            low[k] = std::min(low[k], moments_[t].mean[k]);
            high[k] = std::max(high[k], moments_[t].mean[k]);
        }
    }
    const Moments& weak = secondStronger ? a : b;
    const double reliable = 2.0 * vw / (vs + vw) + o_.gradualMonotonySlack;
    // the shares the line is fitted to: readable, and not yet the stronger shot alone
    auto fitted = [&](double sh) { return sh >= reliable && sh <= 1.0 - o_.gradualMonotonySlack; };
    // least squares line of the share over time where it is reliable
    double n = 0, st = 0, ss = 0, stt = 0, sts = 0, previous = -1e9;
    std::vector<double> share(2 * w + 1, 0.0);
    for (long t = s; t <= e; ++t) {
        if (dark_[t]) return false;
        const double v = moments_[t].variance;
        const double disc = v * (vs + vw) - vs * vw;
        const double sh = Clamp01(disc > 0 ? (vw + std::sqrt(disc)) / (vs + vw) : vw / (vs + vw));
        share[t - s] = sh;
        // below the reliable share the variance hardly changes: noise
        if (sh < reliable) continue;
        const double al = secondStronger ? sh : 1.0 - sh;
        if (al < previous - o_.gradualMonotonySlack) return false;
        previous = std::max(previous, al);
        if (!fitted(sh)) continue;
        // The levels left to the stronger shot, where it makes up half the
        // mixture or more: below, they carry over twice the error of the
        // picture's own levels.
        if (sh >= 0.5) {
            double outside = 0;
            for (int k = 0; k < 3; ++k) {
                const double level = (moments_[t].mean[k] - (1 - sh) * weak.mean[k]) / sh;
                outside += Weight(k) * std::max({0.0, level - high[k], low[k] - level});
            }
            if (outside > o_.gradualMeanLevels) return false;
        }
        const double x = double(t - s);
        n += 1;
        st += x;
        ss += sh;
        stt += x * x;
        sts += x * sh;
    }
    if (n < double(spans_.minRise) / 2 || n < 3) return false;
    const double slope = (n * sts - st * ss) / (n * stt - st * st);
    const double offset = (ss - slope * st) / n;
    double worst = 0;
    for (long t = s; t <= e; ++t) {
        const double sh = share[t - s];
        if (fitted(sh)) worst = std::max(worst, std::fabs(sh - (offset + slope * double(t - s))));
    }
    if (worst > o_.gradualRampFit) return false;
    // the share of the stronger shot rises towards its side
    if (!(secondStronger ? slope > 0 : slope < 0)) return false;
    const double frames = 1.0 / std::fabs(slope);
    if (frames < double(spans_.minRise) || frames > double(spans_.maxGradual)) return false;
    const double middle = (0.5 - offset) / slope;
    const long zoneStart = std::lround(middle - 0.5 * frames), zoneEnd = std::lround(middle + 0.5 * frames);
    if (zoneStart < 0 || zoneEnd > 2 * w) return false;
    // Mixed halfway, the fine contrast of the stronger shot is
    // halved everywhere; a pan or an object moving over a backdrop
    // keeps it where the stronger pattern shows.
    const long mid = s + std::lround(middle);
    const double strongest = std::max(FineContrast(thumbs_[strongFrom]), FineContrast(thumbs_[strongTo]));
    if (FineContrast(thumbs_[mid]) > o_.gradualFineContrast * strongest) return false;
    // The stronger shot may pan: its steps are no sign of camera motion
    // here, only the mixture's ends matching shifted.
    if (CameraMotion(s + zoneStart, s + zoneEnd, false)) return false;
    found = Dissolve(s, e, s + zoneStart, s + zoneEnd, s + std::lround(middle + 0.5),
                     0.5 + 0.5 * Clamp01(1.0 - worst / o_.gradualRampFit), true);
    return true;
}

const uint8_t* Window::StillRuns(long i, bool before) const {
    std::vector<Runs>& all = before ? runsBefore_ : runsAfter_;
    if (all.empty()) all.resize(thumbs_.size());
    Runs& r = all[size_t(i)];
    if (r.known) return r.cells;
    r.known = true;
    // no side a test reads is longer
    const long most = std::min(255L, std::max(spans_.partStillSide, long(spans_.maxGradual)));
    const long step = before ? -1 : 1, end = before ? lo_ - 1 : hi_;
    for (int k = 0; k < 3; ++k) {
        const float* ref = Plane(coarse_[i], k);
        for (int x = 0; x < kCoarse; ++x) {
            long run = 0;
            for (long t = i + step; t != end && run < most; t += step, ++run) {
                if (std::fabs(Plane(coarse_[t], k)[x] - ref[x]) > o_.gradualStillCellLevels) break;
            }
            r.cells[k * kCoarse + x] = uint8_t(run);
        }
    }
    return r.cells;
}

const Window::Gain& Window::GainAt(long i) const {
    Gain& g = gain_[i];
    if (g.known) return g;
    g.known = true;
    const PictureThumb& a = thumbs_[i - 1];
    const PictureThumb& b = thumbs_[i];
    // Moved searched the shift where the step was large enough to be a cut
    int dx = shift_[i][0], dy = shift_[i][1];
    if (plainChange_[i] < o_.minCutLevels) BestShift(a, b, o_.motionSearchCells, &dx, &dy);
    const int x0 = std::max(0, -dx), x1 = std::min(kLw, kLw - dx);
    const int y0 = std::max(0, -dy), y1 = std::min(kLh, kLh - dy);
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double va = a.y[y * kLw + x], vb = b.y[(y + dy) * kLw + x + dx];
            sa += va;
            sb += vb;
            saa += va * va;
            sbb += vb * vb;
            sab += va * vb;
            ++n;
        }
    }
    if (n < kLw * kLh / 4) return g;
    const double varA = saa / n - (sa / n) * (sa / n), varB = sbb / n - (sb / n) * (sb / n);
    const double cov = sab / n - (sa / n) * (sb / n);
    if (!(varA > 1.0) || !(varB > 1.0)) return g;
    g.gain = cov > 0 ? std::sqrt(varB / varA) : 0.0;
    g.left = std::max(0.0, 1.0 - cov * cov / (varA * varB));
    return g;
}

// A dissolve from or into a flat picture (a colour) while the other shot
// may move, its variance swinging as it pans: the pattern is the other
// shot's alone, its contrast scaled by that shot's share. Step by step,
// after the best shift, the spread over the place two pictures share rises
// by the rise of the share, whatever the moving shot's own variance does;
// the product of these gains from the patterned end is the share.
bool Window::FlatMixture(long c, long w, CutCandidate& found) const {
    const long s = c - w, e = c + w;
    long mb, ma;
    if (!SidesOf(s, e, std::max(2L, w), 2, &mb, &ma)) return false;
    // the cheap test first: one end is nearly flat
    const double flatVariance = o_.flatSpreadLevels * o_.flatSpreadLevels;
    if (std::min(Variance(s), Variance(e)) > 2.0 * flatVariance) return false;
    const Side before = SideOf(s - mb, s, s), after = SideOf(e, e + ma, e);
    const bool secondStronger = after.variance >= before.variance;
    const Side& flat = secondStronger ? before : after;
    const double floor = std::max(1.0, flat.variance);
    // a still colour beside a shot of far more contrast
    if (!(flat.variance <= flatVariance)) return false;
    if (!(std::max(before.variance, after.variance) >= o_.gradualDominance * o_.gradualDominance * floor)) return false;
    if (flat.levels > o_.gradualMeanLevels) return false;
    if (Distance(s, e) < o_.minGradualLevels) return false;
    if (CutAmong(s - mb + 1, e + ma)) return false;
    // The patterned shot keeps its contrast beside the window: its end is
    // that shot alone, not a picture inside the mixture.
    const long sideFrom = secondStronger ? e + 1 : s - mb + 1, sideTo = secondStronger ? e + ma : s;
    double drift = 0;
    for (long t = sideFrom; t <= sideTo; ++t) {
        const Gain& g = GainAt(t);
        if (!(g.gain > 0)) return false;
        drift += std::log(g.gain);
        if (std::fabs(drift) > std::log(1.0 + o_.gradualSpreadFit)) return false;
    }
    // the share of the patterned shot, from its end towards the flat one;
    // it only falls that way (by at most gradualMonotonySlack a step the
    // other way), and a picture as flat as the colour is the colour alone
    std::vector<double> alpha(size_t(2 * w + 1), secondStronger ? 0.0 : 1.0);
    alpha[size_t(secondStronger ? 2 * w : 0)] = secondStronger ? 1.0 : 0.0;
    double logShare = 0;
    for (long k = 1; k <= 2 * w; ++k) {
        const long t = secondStronger ? e - k : s + k;
        if (Variance(t) < 2.0 * floor) break;
        const Gain& g = GainAt(secondStronger ? t + 1 : t);
        if (!(g.gain > 0) || g.left > o_.gradualGainFit) return false;
        const double fall = secondStronger ? 1.0 / g.gain : g.gain;
        logShare = std::min(0.0, logShare + std::log(std::min(1.0 + o_.gradualMonotonySlack, fall)));
        alpha[size_t(t - s)] = secondStronger ? std::exp(logShare) : 1.0 - std::exp(logShare);
    }
    long half, start, end;
    if (!EvenRise(alpha, s, &half, &start, &end) || half == 0) return false;
    if (!(alpha[size_t(start)] <= 0.1 && alpha[size_t(end)] >= 0.9)) return false;
    double worst = 0;
    for (long k = start; k <= end; ++k) worst = std::max(worst, GainAt(s + k).left);
    found = Dissolve(s, e, s + start, s + end, s + half, 0.5 + 0.5 * Clamp01(1.0 - worst / o_.gradualGainFit), true);
    return true;
}

// The activity around picture i: the activityQuantile of values within
// window pictures (the neighbours left out), at least floor and the values
// two pictures away.
double Window::Activity(const std::vector<double>& values, long i, long window, double floor,
                        std::vector<double>& around) const {
    around.clear();
    for (long j = std::max(1L, i - window); j <= std::min(nl_ - 1, i + window); ++j) {
        if (std::labs(j - i) > 1) around.push_back(values[j]);
    }
    double level = std::max(floor, Quantile(around, o_.activityQuantile));
    if (i - 2 >= 1) level = std::max(level, values[i - 2]);
    if (i + 2 < nl_) level = std::max(level, values[i + 2]);
    return level;
}

double Window::Ratio(const std::vector<double>& values, long i, double floor, std::vector<double>& around) const {
    return values[i] / Activity(values, i, spans_.activity, floor, around);
}

// The change at picture i is a flash: a lift (or drop) of the levels after
// which a picture within spans.flash pictures returns to the other side's.
bool Window::IsFlash(long i) const {
    const long flash = spans_.flash;
    const double s = change_[i];
    auto reverted = [&](long a, long b) {
        return Moved(a, b) <= o_.flashRevert * s ||
               HistogramDistance(histograms_[a], histograms_[b]) <= o_.flashRevert * colourChange_[i];
    };
    // or every picture between a and b is brighter than both, with a change
    // at either edge of half this one's at least: a pulse of light, however
    // the picture goes on changing beneath it
    auto pulse = [&](long a, long b) {
        if (change_[a + 1] < 0.5 * s || change_[b] < 0.5 * s) return false;
        const double floor = std::max(stats_[a].meanY, stats_[b].meanY) + o_.flashLiftLevels;
        for (long t = a + 1; t < b; ++t) {
            if (stats_[t].meanY < floor) return false;
        }
        return true;
    };
    bool isFlash = false;
    if (stats_[i].meanY >= stats_[i - 1].meanY + o_.flashLiftLevels) {
        for (long j = 1; j <= flash && i + j < nl_ && !isFlash; ++j) isFlash = reverted(i - 1, i + j) || pulse(i - 1, i + j);
    }
    if (!isFlash && stats_[i - 1].meanY >= stats_[i].meanY + o_.flashLiftLevels) {
        for (long j = 1; j <= flash && i - 1 - j >= 0 && !isFlash; ++j) isFlash = reverted(i - 1 - j, i) || pulse(i - 1 - j, i);
    }
    return isFlash;
}

double Window::CutStrength(long i, double need) const {
    const double s = change_[i];
    if (s < o_.minCutLevels) return 0.0;
    if (s < change_[i - 1] || (i + 1 < nl_ && s < change_[i + 1])) return 0.0;
    const double floor = o_.activityFloorLevels;
    std::vector<double> around;
    double ratio = Ratio(change_, i, floor, around);
    // colour edges moving by less than a cell (a pan turning, a slow
    // pan over graphics) make a change that the loose measure of the
    // pictures about it does not single out
    if (ratio >= need) ratio = std::min(ratio, Ratio(looseChange_, i, floor, around));
    const double colourRatio = colourChange_[i] >= o_.minCutHistogram ? Ratio(colourChange_, i, 0.02, around) : 0.0;
    const double best = std::max(ratio, colourRatio);
    if (best < need) return 0.0;
    if (Ratio(plainChange_, i, floor, around) < o_.cutPlainRatio) return 0.0;
    if (IsFlash(i)) return 0.0;
    // a new shot changes the whole picture, not a strip at its edge
    if (Concentration(thumbs_[i - 1], thumbs_[i], shift_[i][0], shift_[i][1]) > o_.cutConcentration) return 0.0;
    return best;
}

bool Window::CutAmong(long from, long to) const {
    for (long i = std::max(from, lo_ + spans_.activity + 2); i <= std::min(to, hi_ - spans_.activity - 3); ++i) {
        if (cut_[i] < 0) cut_[i] = CutStrength(i, o_.cutActivityRatio) > 0 ? 1 : 0;
        if (cut_[i]) return true;
    }
    return false;
}

void Window::HardCuts(long from, long to, std::vector<CutCandidate>& out) const {
    // the decision asks for cutActivityRatio, or less at a scene change of the component
    const double need = std::min(o_.cutActivityRatio, o_.hintedCutActivityRatio);
    for (long i = std::max(1L, from); i < to; ++i) {
        const double best = CutStrength(i, need);
        if (best <= 0) continue;
        CutCandidate c;
        c.frame = base_ + static_cast<size_t>(i);
        c.kind = CutKind::Hard;
        c.strength = best;
        c.zoneStart = c.zoneEnd = c.frame;
        out.push_back(c);
    }
}

}  // namespace

CutFinder::CutFinder(const ShotOptions& options, double frameSeconds) : o_(options), frameSeconds_(frameSeconds) {
    for (double w = std::max(2.0, double(Frames(o_.minGradualSeconds / 2))); w <= double(Frames(o_.maxGradualSeconds / 2));
         w *= 1.4) {
        const long s = std::lround(w);
        if (scales_.empty() || s != scales_.back()) scales_.push_back(s);
    }
    // the widest window holds the longest mixture
    const long widestScale = Frames(o_.maxGradualSeconds / 2);
    if (!scales_.empty() && scales_.back() < widestScale) scales_.push_back(widestScale);
    const long widest = scales_.empty() ? 0 : scales_.back();
    spans_.activity = Frames(o_.activitySeconds);
    spans_.flash = std::lround(o_.flashSeconds / frameSeconds_);
    spans_.maxGradual = size_t(Frames(o_.maxGradualSeconds));
    spans_.minRise = std::max(3L, std::lround(0.8 * Frames(o_.minGradualSeconds)));
    spans_.stillSide = std::max(2L, std::lround(o_.gradualStillSeconds / frameSeconds_));
    spans_.partStillSide = std::max(2L, std::lround(o_.gradualPartStillSeconds / frameSeconds_));
    // a mixture test reads its window and a side as wide as either
    const long sides = widest + std::max({widest, spans_.stillSide, spans_.partStillSide});
    reach_ = size_t(std::max({spans_.activity + 2, spans_.flash + 2, sides + 1, 4L}) + 1);
}

long CutFinder::Frames(double seconds) const { return std::max<long>(1, std::lround(seconds / frameSeconds_)); }

PictureStats CutFinder::StatsOf(const PictureThumb& thumb) {
    const Stats s = MakeStats(thumb);
    PictureStats out;
    out.meanY = uint16_t(std::lround(s.meanY / PictureStats::kUnit));
    out.spreadY = uint16_t(std::lround(std::min(s.spreadY, 255.0) / PictureStats::kUnit));
    return out;
}

KeyPicture CutFinder::KeyOf(const PictureThumb& thumb, size_t frame, const PictureThumb* before) {
    KeyPicture k;
    k.frame = frame;
    if (before) {
        const double still = LumaShifted(*before, thumb, 0, 0);
        int dx = 0, dy = 0;
        const double shifted = BestShift(*before, thumb, kMotionCells, &dx, &dy);
        k.moving = still >= kMovingLevels && (dx || dy) && shifted <= 0.5 * still;
    }
    for (int by = 0; by < kCh; ++by) {
        for (int bx = 0; bx < kCw; ++bx) {
            const int i = 2 * by * kLw + 2 * bx;
            const int sum = thumb.y[i] + thumb.y[i + 1] + thumb.y[i + kLw] + thumb.y[i + kLw + 1];
            k.y[by * kCw + bx] = uint8_t((sum + 2) / 4);
        }
    }
    k.u = thumb.u;
    k.v = thumb.v;
    return k;
}

bool CutFinder::IsDark(const PictureStats& stats, const ShotOptions& o) {
    return stats.MeanY() <= o.darkLumaLevels && stats.SpreadY() <= o.darkSpreadLevels;
}

void CutFinder::Find(const std::vector<PictureThumb>& thumbs, size_t base, size_t from, size_t to,
                     std::vector<CutCandidate>& out) const {
    to = std::min(to, thumbs.size());
    if (from >= to) return;
    // What the tests of [from, to) read.
    const long nl = static_cast<long>(thumbs.size());
    const long lo = std::max(0L, long(from) - long(reach_));
    const long hi = std::min(nl, long(to) + long(reach_));
    const Window window(thumbs, o_, spans_, base, lo, hi);
    window.LineMixtures(scales_, long(from), long(to), out);
    if (o_.gradualDip < 1.0) window.SpreadMixtures(scales_, long(from), long(to), out);
    window.HardCuts(long(from), long(to), out);
}

}  // namespace vorn::analysis
