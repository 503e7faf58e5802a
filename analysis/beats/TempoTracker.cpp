#include "analysis/beats/TempoTracker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "analysis/beats/RealFft.h"

namespace vorn::analysis::beats {
namespace {

// Local mean of the flux (centred window) taken off the onset envelope.
constexpr double kOnsetMeanSeconds = 0.4;
// Half width of each of the two box filters that smooth the envelope for the
// tempo analysis (a triangle twice as wide), so that swing, jitter and a
// changing tempo still line up within a window.
constexpr double kTempoSmoothingSeconds = 0.02;
// Frames this close to a loud frame are not silent.
constexpr double kSilenceReachSeconds = 0.02;
// Envelope frames summed into one frame of the tempo analysis.
constexpr int kTempoDecimation = 2;
// Multiples of the period (and half periods) weighed in a tempo's salience.
constexpr int kCombMultiples = 4;
// Fewest multiples that fit in a window for a tempo to be weighed at all.
constexpr int kMinMultiples = 2;
// The largest lag used is at most this share of a window.
constexpr double kMaxLagShare = 0.6;
// A pulse counts as evenly struck when its weaker alternate beats carry at
// least this share of the onset of its stronger ones.
constexpr double kEvenPulse = 0.5;
// Salience taken off the octaves of a pulse slower than half its tatum.
constexpr double kSlowOctavePenalty = 0.45;
// Tatums are looked for up to this many bins beyond twice the fastest tempo,
// so that a pulse just beyond the range is still seen as the tatum of its half.
constexpr int kTatumSlackBins = 10;
// Tempo grid: 70 bins per octave (neighbours 1 % apart).
constexpr int kBinsPerOctave = 70;
const double kTempoBinRatio = std::pow(2.0, 1.0 / kBinsPerOctave);
// Fewest tempo windows worth a thread of their own, and the most threads:
// each replays the sliding sums of the windows before its own, so that
// more threads cost more than they save.
constexpr size_t kWindowsPerThread = 64;
constexpr unsigned kMostTempoThreads = 4;
// Octaves either side of a tempo at which its pulse may show more clearly.
constexpr int kFoldOctaves = 2;
// Beat intervals searched, as shares of the local period.
constexpr double kShortestInterval = 0.6;
constexpr double kLongestInterval = 1.6;
// Onset taken as a beat's support: the envelope's maximum this close to it.
constexpr double kSupportSeconds = 0.015;
// Beats looked at to find where the beat of a passage begins.
constexpr int kEdgeRun = 4;
// The strong beats of a passage: its beat onsets from this quantile up.
constexpr double kStrongBeatQuantile = 0.75;
// Largest deviation of an interval at a passage's edge from its period, as a share.
constexpr double kEdgeIntervalTolerance = 0.08;
// Beat intervals in the median that smooths the tempo before segments are fitted.
constexpr int kMedianIntervals = 5;
// Largest deviation of a beat's tempo from its segment's line, as a share.
constexpr double kSegmentTolerance = 0.025;
// Detector beats are added as onsets of this quantile of the envelope, times
// the detector weight.
constexpr double kDetectorOnsetQuantile = 0.98;

double Quantile(std::vector<float> values, double q) {
    if (values.empty()) return 0.0;
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

size_t NextPowerOfTwo(size_t n) {
    size_t p = 4;
    while (p < n) p <<= 1;
    return p;
}

// Flux minus its local mean, half-wave rectified, silent frames zero, with
// the detector's beats added; scaled to unit standard deviation.
std::vector<float> OnsetEnvelope(const OnsetFeatures& features, const BeatOptions& options,
                                 const DetectorResult* detector) {
    const size_t n = features.Size();
    // A frame is silent when no frame within kSilenceReachSeconds is loud:
    // the onset of a hit after silence shows in frames centred before it.
    const size_t silenceReach = static_cast<size_t>(std::lround(kSilenceReachSeconds * features.frameRate));
    std::vector<bool> silent(n, true);
    for (size_t i = 0; i < n; ++i) {
        if (features.LevelDb(i) < options.silenceDb) continue;
        const size_t a = i > silenceReach ? i - silenceReach : 0;
        const size_t b = std::min(n, i + silenceReach + 1);
        for (size_t k = a; k < b; ++k) silent[k] = false;
    }
    const size_t half = static_cast<size_t>(std::lround(0.5 * kOnsetMeanSeconds * features.frameRate));
    auto flux = [&](size_t i) { return silent[i] ? 0.0 : static_cast<double>(features.FluxDb(i)); };
    std::vector<float> onset(n, 0.0f);
    double sum = 0.0;  // of the flux of frames [lo, hi)
    size_t lo = 0;
    size_t hi = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t first = i > half ? i - half : 0;
        const size_t last = std::min(n, i + half + 1);
        for (; hi < last; ++hi) sum += flux(hi);
        for (; lo < first; ++lo) sum -= flux(lo);
        if (silent[i]) continue;
        const double mean = sum / static_cast<double>(last - first);
        onset[i] = static_cast<float>(std::max(0.0, features.FluxDb(i) - mean));
    }
    if (detector && options.detectorWeight > 0.0 && !detector->beats.empty()) {
        const float added = static_cast<float>(options.detectorWeight * Quantile(onset, kDetectorOnsetQuantile));
        for (const DetectorBeat& beat : detector->beats) {
            const double frame = ToSeconds(beat.time - features.origin) * features.frameRate;
            const long index = std::lround(frame);
            if (index >= 0 && static_cast<size_t>(index) < n && !silent[static_cast<size_t>(index)])
                onset[static_cast<size_t>(index)] += added;
        }
    }
    sum = 0.0;
    double squares = 0.0;
    for (float v : onset) {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    const double mean = sum / static_cast<double>(std::max<size_t>(n, 1));
    const double deviation = std::sqrt(std::max(0.0, squares / static_cast<double>(std::max<size_t>(n, 1)) - mean * mean));
    if (deviation > 0.0) {
        for (float& v : onset) v = static_cast<float>(v / deviation);
    }
    return onset;
}

// Centred moving average over 2 half + 1 values (fewer at the ends), in
// place: the values in the average are kept in a ring.
void BoxFilter(std::vector<float>& x, size_t half) {
    const size_t n = x.size();
    std::vector<float> ring(2 * half + 1);
    double sum = 0.0;  // of the input values [lo, hi)
    size_t lo = 0;
    size_t hi = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i > half ? i - half : 0;
        const size_t b = std::min(n, i + half + 1);
        // the value leaving shares its slot with the one entering
        for (; lo < a; ++lo) sum -= ring[lo % ring.size()];
        for (; hi < b; ++hi) {
            ring[hi % ring.size()] = x[hi];
            sum += x[hi];
        }
        x[i] = static_cast<float>(sum / static_cast<double>(b - a));
    }
}

// The onset smoothed for the tempo analysis, kTempoDecimation frames summed
// into one.
std::vector<float> TempoEnvelope(const std::vector<float>& onset, double frameRate) {
    std::vector<float> smooth = onset;
    const size_t half = static_cast<size_t>(std::lround(kTempoSmoothingSeconds * frameRate));
    for (int pass = 0; pass < 2; ++pass) BoxFilter(smooth, half);
    std::vector<float> reduced(onset.size() / kTempoDecimation);
    for (size_t i = 0; i < reduced.size(); ++i) {
        float sum = 0.0f;
        for (int k = 0; k < kTempoDecimation; ++k) sum += smooth[i * kTempoDecimation + k];
        reduced[i] = sum;
    }
    return reduced;
}

// The envelope of a window summed by phase within the periods of a run of
// tempo bins, one sum per frame of the period. Phases count from the
// envelope's first frame, so the window slides by adding the frames that
// enter and taking off those that leave.
class PhaseProfiles {
public:
    // Bins [firstBin, lastBin) over minBpm, at `rate` frames per second.
    PhaseProfiles(double rate, double minBpm, int firstBin, int lastBin) : m_firstBin(firstBin) {
        for (int b = firstBin; b < lastBin; ++b) {
            Level level;
            level.period = 60.0 * rate / (minBpm * std::pow(kTempoBinRatio, b));
            const size_t n = std::max<size_t>(1, static_cast<size_t>(std::lround(level.period)));
            level.scale = static_cast<double>(n) / level.period;
            level.sum.assign(n, 0.0);
            level.count.assign(n, 0);
            m_levels.push_back(std::move(level));
        }
    }

    // Moves the window to [first, last); neither edge may move back.
    void Slide(const std::vector<float>& x, size_t first, size_t last) {
        for (Level& level : m_levels) {
            for (size_t i = m_last; i < last; ++i) {
                const size_t k = level.Bin(level.headPhase);
                level.sum[k] += x[i];
                ++level.count[k];
                level.Step(level.headPhase);
            }
            for (size_t i = m_first; i < first; ++i) {
                const size_t k = level.Bin(level.tailPhase);
                level.sum[k] -= x[i];
                --level.count[k];
                level.Step(level.tailPhase);
            }
        }
        m_first = first;
        m_last = last;
    }

    // How evenly the pulse of bin b is struck: the mean onset at its every
    // other beat against that at the beats between, taken from the profile
    // of its half tempo (bin b - kBinsPerOctave, which must be held) at the
    // phase where its own profile peaks. 1: every beat alike; 0: every other
    // beat empty, so that the pulse is a subdivision of its half tempo.
    double Evenness(int b) const {
        const Level& fast = m_levels[static_cast<size_t>(b - m_firstBin)];
        const Level& slow = m_levels[static_cast<size_t>(b - kBinsPerOctave - m_firstBin)];
        size_t peak = 0;
        for (size_t k = 1; k < fast.sum.size(); ++k) {
            if (fast.Mean(k) > fast.Mean(peak)) peak = k;
        }
        const double phase = (static_cast<double>(peak) + 0.5) / fast.scale;
        const long n = static_cast<long>(slow.sum.size());
        auto at = [&](double t) {
            const long k = static_cast<long>(std::floor(t * slow.scale));
            double best = 0.0;
            for (long d = -1; d <= 1; ++d) best = std::max(best, slow.Mean(static_cast<size_t>(((k + d) % n + n) % n)));
            return best;
        };
        const double a = at(phase);
        const double c = at(phase + fast.period);
        const double high = std::max(a, c);
        return high > 0.0 ? std::min(a, c) / high : 0.0;
    }

private:
    struct Level {
        double period = 0.0;  // frames
        double scale = 0.0;   // profile bins per frame
        std::vector<double> sum;
        std::vector<int> count;
        double headPhase = 0.0;  // of the frame that enters next
        double tailPhase = 0.0;  // of the frame that leaves next
        size_t Bin(double phase) const { return std::min(sum.size() - 1, static_cast<size_t>(phase * scale)); }
        void Step(double& phase) const {
            phase += 1.0;
            if (phase >= period) phase -= period;
        }
        double Mean(size_t k) const { return count[k] > 0 ? sum[k] / count[k] : 0.0; }
    };
    int m_firstBin = 0;
    std::vector<Level> m_levels;
    size_t m_first = 0;
    size_t m_last = 0;
};

// Salience of every tempo bin in every window (rows: windows), in fixed
// point (kSalienceStep), which halves the largest store of the decision.
struct Tempogram {
    static constexpr double kSalienceStep = 1.0 / 8192.0;  // from -4 to 4

    double rate = 0.0;          // frames per second of the tempo analysis
    size_t stepFrames = 0;      // envelope frames between window centres
    std::vector<double> bpm;    // tempo of each bin
    std::vector<std::vector<int16_t>> salience;
    std::vector<char> silent;  // one byte each: threads write neighbouring windows

    double Salience(size_t j, size_t b) const { return salience[j][b] * kSalienceStep; }
    void SetSalience(size_t j, size_t b, double value) {
        salience[j][b] = static_cast<int16_t>(std::lround(std::clamp(value / kSalienceStep, -32768.0, 32767.0)));
    }
};

// The windows of a tempogram and what scoring them reads. Each window is
// scored alone; the running sums that slide from one window to the next
// (the phase profiles and the power of the window) are replayed from the
// first window, so that any split of the windows among threads gives the
// same values to the last bit.
class TempogramWindows {
public:
    TempogramWindows(const std::vector<float>& onset, const OnsetFeatures& features, const BeatOptions& options,
                     Tempogram& gram)
        : m_features(features), m_options(options), m_gram(gram), m_reduced(TempoEnvelope(onset, features.frameRate)) {
        gram.rate = features.frameRate / kTempoDecimation;
        for (int b = 0; options.tempoMinBpm * std::pow(kTempoBinRatio, b) <= options.tempoMaxBpm * 1.0001; ++b)
            gram.bpm.push_back(options.tempoMinBpm * std::pow(kTempoBinRatio, b));
        // The window holds every lag of the slowest tempo's comb.
        const double longestLagSeconds = kCombMultiples * 60.0 / options.tempoMinBpm;
        const double windowSeconds = std::max(options.tempoWindowSeconds, longestLagSeconds / kMaxLagShare);
        m_window = static_cast<size_t>(std::lround(windowSeconds * gram.rate));
        m_step = std::max<size_t>(1, static_cast<size_t>(std::lround(options.tempoStepSeconds * gram.rate)));
        gram.stepFrames = m_step * kTempoDecimation;
        m_bins = static_cast<int>(gram.bpm.size());
        // Tatums are looked for from the slowest tempo to a little beyond
        // twice the fastest (bins over tempoMinBpm, exclusive); the profiles
        // start an octave lower.
        m_top = m_bins + kBinsPerOctave + kTatumSlackBins;
        const int reach = kFoldOctaves * kBinsPerOctave;
        for (int b = -reach; b < m_bins + reach; ++b) m_extendedBpm.push_back(options.tempoMinBpm * std::pow(kTempoBinRatio, b));
        if (m_reduced.size() < m_step) return;
        m_windows = m_reduced.size() / m_step;
        // levels in power, to find silent windows
        m_power.resize(features.Size());
        for (size_t i = 0; i < m_power.size(); ++i) m_power[i] = std::pow(10.0, features.LevelDb(i) / 10.0);
        gram.salience.assign(m_windows, std::vector<int16_t>(gram.bpm.size(), 0));
        gram.silent.assign(m_windows, true);
    }

    size_t Count() const { return m_windows; }

    // Scores the windows [from, to) into the tempogram.
    void Score(size_t from, size_t to) const;

private:
    const OnsetFeatures& m_features;
    const BeatOptions& m_options;
    Tempogram& m_gram;
    const std::vector<float> m_reduced;
    size_t m_window = 0;
    size_t m_step = 1;
    size_t m_windows = 0;
    int m_bins = 0;
    int m_top = 0;
    std::vector<double> m_extendedBpm;  // tempo of each bin of the grid extended by kFoldOctaves
    std::vector<double> m_power;        // of each frame
};

void TempogramWindows::Score(size_t from, size_t to) const {
    const std::vector<float>& reduced = m_reduced;
    const BeatOptions& options = m_options;
    const OnsetFeatures& features = m_features;
    Tempogram& gram = m_gram;
    const size_t window = m_window;
    const size_t step = m_step;
    const int bins = m_bins;
    const int top = m_top;
    RealFft fft(NextPowerOfTwo(2 * window));
    std::vector<float> buffer(fft.Size());
    std::vector<std::complex<float>> spectrum(fft.Size() / 2 + 1);
    std::vector<float> acf(fft.Size());
    std::vector<double> normalised(window);
    const double silencePower = std::pow(10.0, options.silenceDb / 10.0);
    auto power = [&](size_t i) { return m_power[i]; };
    double windowPower = 0.0;  // summed over the frames [powerFirst, powerLast)
    size_t powerFirst = 0;
    size_t powerLast = 0;
    std::vector<double> extended(m_extendedBpm.size());
    PhaseProfiles profiles(gram.rate, options.tempoMinBpm, -kBinsPerOctave, top);
    std::vector<double> even(static_cast<size_t>(top));
    std::vector<bool> tooSlow(gram.bpm.size());
    for (size_t j = 0; j < to; ++j) {
        const size_t centre = j * step + step / 2;
        const size_t first = centre > window / 2 ? centre - window / 2 : 0;
        const size_t last = std::min(reduced.size(), first + window);
        const size_t length = last - first;
        profiles.Slide(reduced, first, last);
        {
            const size_t a = first * kTempoDecimation;
            const size_t b = std::min(features.Size(), last * kTempoDecimation);
            for (; powerLast < b; ++powerLast) windowPower += power(powerLast);
            for (; powerFirst < a; ++powerFirst) windowPower -= power(powerFirst);
            if (j < from || b <= a) continue;
            if (windowPower / static_cast<double>(b - a) < silencePower) continue;
        }
        double mean = 0.0;
        for (size_t i = first; i < last; ++i) mean += reduced[i];
        mean /= static_cast<double>(length);
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        for (size_t i = first; i < last; ++i) buffer[i - first] = static_cast<float>(reduced[i] - mean);
        fft.Forward(buffer.data(), spectrum.data());
        for (auto& bin : spectrum) bin = std::norm(bin);
        fft.Inverse(spectrum.data(), acf.data());
        if (!(acf[0] > 0.0f)) continue;
        gram.silent[j] = false;
        const size_t maxLag = static_cast<size_t>(kMaxLagShare * static_cast<double>(length));
        // unbiased, relative to the lag 0, smoothed over neighbouring lags
        for (size_t lag = 0; lag < length; ++lag)
            normalised[lag] = acf[lag] / static_cast<double>(length - lag) / (acf[0] / static_cast<double>(length));
        auto at = [&](double lag) {
            if (lag < 1.0 || lag + 2.0 >= static_cast<double>(maxLag)) return std::numeric_limits<double>::quiet_NaN();
            const size_t i = static_cast<size_t>(lag);
            const double f = lag - static_cast<double>(i);
            const double a = 0.25 * normalised[i - 1] + 0.5 * normalised[i] + 0.25 * normalised[i + 1];
            const double b = 0.25 * normalised[i] + 0.5 * normalised[i + 1] + 0.25 * normalised[i + 2];
            return a + f * (b - a);
        };
        // on the grid extended by kFoldOctaves either side of the range
        auto salience = [&](double bpm) {
            const double period = 60.0 * gram.rate / bpm;
            double on = 0.0;
            double off = 0.0;
            int count = 0;
            for (int k = 1; k <= kCombMultiples; ++k) {
                const double value = at(k * period);
                if (std::isnan(value)) break;
                on += value;
                off += std::max(0.0, at((k - 0.5) * period));
                off += std::max(0.0, at((k - 1.0 / 3.0) * period)) + std::max(0.0, at((k - 2.0 / 3.0) * period));
                ++count;
            }
            return count >= kMinMultiples ? (on - options.subdivisionPenalty * off) / count : 0.0;
        };
        const int reach = kFoldOctaves * kBinsPerOctave;
        for (size_t b = 0; b < extended.size(); ++b) extended[b] = salience(m_extendedBpm[b]);
        // The fastest evenly struck pulse of each octave class is its tatum;
        // a beat spans one or two tatums, so the octaves slower than half the
        // tatum lose salience. This keeps syncopated patterns (kicks on the
        // off-beats, nothing on the third beat) from their half tempo, whose
        // comb gains from the bar's repetition.
        for (int e = 0; e < top; ++e) even[static_cast<size_t>(e)] = profiles.Evenness(e);
        std::fill(tooSlow.begin(), tooSlow.end(), false);
        for (int r = 0; r < kBinsPerOctave && r < bins; ++r) {
            int tatum = -1;
            for (int e = r + ((top - 1 - r) / kBinsPerOctave) * kBinsPerOctave; e >= 0; e -= kBinsPerOctave) {
                if (even[static_cast<size_t>(e)] >= kEvenPulse) {
                    tatum = e;
                    break;
                }
            }
            if (tatum < 0) continue;
            for (int b = r; b < tatum - kBinsPerOctave && b < bins; b += kBinsPerOctave) tooSlow[static_cast<size_t>(b)] = true;
        }
        // A tempo scores the mean of its own salience and the best of its octaves.
        for (int b = 0; b < bins; ++b) {
            double best = -1.0;
            for (int k = -kFoldOctaves; k <= kFoldOctaves; ++k) best = std::max(best, extended[static_cast<size_t>(b + reach + k * kBinsPerOctave)]);
            const double own = extended[static_cast<size_t>(b + reach)] - (tooSlow[static_cast<size_t>(b)] ? kSlowOctavePenalty : 0.0);
            gram.SetSalience(j, static_cast<size_t>(b), 0.5 * (best + own));
        }
    }
}

Tempogram MakeTempogram(const std::vector<float>& onset, const OnsetFeatures& features, const BeatOptions& options,
                        unsigned threads) {
    Tempogram gram;
    const TempogramWindows windows(onset, features, options, gram);
    const size_t count = windows.Count();
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostTempoThreads);
    const size_t parts = std::max<size_t>(1, std::min<size_t>(threads, count / kWindowsPerThread));
    if (parts == 1) {
        windows.Score(0, count);
        return gram;
    }
    // Each part writes rows of its own windows only.
    std::vector<std::exception_ptr> faults(parts);
    auto part = [&](size_t k) {
        try {
            windows.Score(count * k / parts, count * (k + 1) / parts);
        } catch (...) {
            faults[k] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(parts);
    for (size_t k = 0; k < parts; ++k) {
        try {
            workers.emplace_back(part, k);
        } catch (const std::system_error&) {
            // no thread to be had: the rest are scored here
            for (; k < parts; ++k) part(k);
        }
    }
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& fault : faults) {
        if (fault) std::rethrow_exception(fault);
    }
    return gram;
}

// Best path through the tempo bins and a last state "no steady beat"
// (index bins): one state per window.
std::vector<size_t> TempoPath(const Tempogram& gram, const BeatOptions& options) {
    const size_t windows = gram.salience.size();
    const size_t bins = gram.bpm.size();
    const size_t none = bins;
    std::vector<std::vector<uint16_t>> back(windows, std::vector<uint16_t>(bins + 1, 0));
    std::vector<double> score(bins + 1, 0.0);
    std::vector<double> next(bins + 1);
    std::vector<double> spread(bins);
    std::vector<size_t> from(bins);
    auto emission = [&](size_t j, size_t s) {
        if (s == none) return options.minSalience;
        return gram.silent[j] ? -1.0 : gram.Salience(j, s);
    };
    for (size_t s = 0; s <= bins; ++s) score[s] = emission(0, s) - (s == none ? 0.0 : options.beatStartCost);
    for (size_t j = 1; j < windows; ++j) {
        // the best predecessor of each bin under a cost per bin of distance
        size_t best = 0;
        for (size_t b = 0; b < bins; ++b) {
            spread[b] = score[b];
            from[b] = b;
            if (b > 0 && spread[b - 1] - options.tempoStepCost > spread[b]) {
                spread[b] = spread[b - 1] - options.tempoStepCost;
                from[b] = from[b - 1];
            }
            if (score[b] > score[best]) best = b;
        }
        for (size_t b = bins - 1; b-- > 0;) {
            if (spread[b + 1] - options.tempoStepCost > spread[b]) {
                spread[b] = spread[b + 1] - options.tempoStepCost;
                from[b] = from[b + 1];
            }
        }
        for (size_t b = 0; b < bins; ++b) {
            double value = spread[b];
            size_t origin = from[b];
            if (score[best] - options.tempoJumpCost > value) {
                value = score[best] - options.tempoJumpCost;
                origin = best;
            }
            if (score[none] - options.beatStartCost > value) {
                value = score[none] - options.beatStartCost;
                origin = none;
            }
            next[b] = value + emission(j, b);
            back[j][b] = static_cast<uint16_t>(origin);
        }
        if (score[best] - options.beatStartCost > score[none]) {
            next[none] = score[best] - options.beatStartCost + emission(j, none);
            back[j][none] = static_cast<uint16_t>(best);
        } else {
            next[none] = score[none] + emission(j, none);
            back[j][none] = static_cast<uint16_t>(none);
        }
        score.swap(next);
    }
    std::vector<size_t> path(windows);
    size_t state = static_cast<size_t>(std::max_element(score.begin(), score.end()) - score.begin());
    for (size_t j = windows; j-- > 0;) {
        path[j] = state;
        state = back[j][state];
    }
    return path;
}

// Tempo of bin b of window j refined between its neighbours (log scale).
double RefinedBpm(const Tempogram& gram, size_t j, size_t b) {
    if (b == 0 || b + 1 >= gram.bpm.size()) return gram.bpm[b];
    const double left = gram.Salience(j, b - 1);
    const double centre = gram.Salience(j, b);
    const double right = gram.Salience(j, b + 1);
    const double curvature = left - 2.0 * centre + right;
    if (curvature >= 0.0) return gram.bpm[b];
    const double offset = std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
    return gram.bpm[b] * std::pow(kTempoBinRatio, offset);
}

struct Passage {
    size_t firstWindow = 0;
    size_t lastWindow = 0;  // inclusive
};

// The period, in envelope frames, at each frame of a passage: linear
// between the refined tempi of its windows' centres.
class PassagePeriod {
public:
    PassagePeriod(const Tempogram& gram, const std::vector<size_t>& path, const Passage& passage, double fps)
        : m_stepFrames(static_cast<double>(gram.stepFrames)), m_firstWindow(passage.firstWindow),
          m_lastWindow(passage.lastWindow), m_fps(fps) {
        for (size_t j = passage.firstWindow; j <= passage.lastWindow; ++j) m_bpm.push_back(RefinedBpm(gram, j, path[j]));
    }
    double operator()(size_t i) const {
        const double position = (static_cast<double>(i) + 0.5) / m_stepFrames - 0.5;
        const double clamped = std::clamp(position, static_cast<double>(m_firstWindow), static_cast<double>(m_lastWindow));
        const size_t j = static_cast<size_t>(clamped);
        const size_t k = std::min(j + 1, m_lastWindow);
        const double f = clamped - static_cast<double>(j);
        const double bpm = (1.0 - f) * m_bpm[j - m_firstWindow] + f * m_bpm[k - m_firstWindow];
        return 60.0 * m_fps / bpm;
    }
    double Longest() const { return 60.0 * m_fps / *std::min_element(m_bpm.begin(), m_bpm.end()); }

private:
    double m_stepFrames;
    size_t m_firstWindow;
    size_t m_lastWindow;
    double m_fps;
    std::vector<double> m_bpm;
};

// Beats of one passage (envelope frames [first, last)) by dynamic programming
// over the onset envelope with the passage's period per frame. The scores
// within the longest interval are kept in a ring; each frame keeps the
// interval back to its predecessor (Offset: wide enough for it; 0 where a
// chain starts).
template <typename Offset>
std::vector<size_t> PassageBeats(const std::vector<float>& onset, const PassagePeriod& period, size_t first, size_t last,
                                 double tightness) {
    const size_t n = last - first;
    if (n == 0) return {};
    std::vector<double> score(static_cast<size_t>(std::ceil(kLongestInterval * period.Longest())) + 2, 0.0);
    const size_t ring = score.size();
    std::vector<Offset> back(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const double p = period(first + i);
        const size_t shortest = static_cast<size_t>(std::max(1.0, std::floor(kShortestInterval * p)));
        const size_t longest = std::min(ring - 1, static_cast<size_t>(std::ceil(kLongestInterval * p)));
        double best = 0.0;
        size_t bestTau = 0;
        const double logP = std::log(p);
        for (size_t tau = shortest; tau <= longest && tau <= i; ++tau) {
            const double d = std::log(static_cast<double>(tau)) - logP;
            const double value = score[(i - tau) % ring] - tightness * d * d;
            if (bestTau == 0 || value > best) {
                best = value;
                bestTau = tau;
            }
        }
        // a chain starts afresh rather than carry a loss
        if (bestTau > 0 && best > 0.0) {
            score[i % ring] = onset[first + i] + best;
            back[i] = static_cast<Offset>(bestTau);
        } else {
            score[i % ring] = onset[first + i];
        }
    }
    const size_t tail = std::min(ring - 1, static_cast<size_t>(std::ceil(period(last - 1))));
    size_t end = n - 1;
    for (size_t i = n > tail ? n - tail : 0; i < n; ++i) {
        if (score[i % ring] > score[end % ring]) end = i;
    }
    std::vector<size_t> beats;
    for (size_t i = end;; i -= back[i]) {
        beats.push_back(first + i);
        if (back[i] == 0) break;
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

float Support(const std::vector<float>& onset, size_t frame, size_t reach) {
    const size_t a = frame > reach ? frame - reach : 0;
    const size_t b = std::min(onset.size(), frame + reach + 1);
    float best = 0.0f;
    for (size_t i = a; i < b; ++i) best = std::max(best, onset[i]);
    return best;
}

// The beats [begin, end) kept of a passage: beats at either end are dropped
// until one with an onset of edgeOnsetShare of the strong beats' that begins
// kEdgeRun beats whose mean onset reaches edgeRunShare of it (half of them
// may be empty at a tempo above the pulse).
void PassageEdges(const std::vector<float>& support, const BeatOptions& options, size_t& begin, size_t& end) {
    const double strong = std::max(1e-6, Quantile(support, kStrongBeatQuantile));
    const float edge = static_cast<float>(options.edgeOnsetShare * strong);
    auto starts = [&](size_t i, int direction) {
        if (support[i] < edge) return false;
        double sum = 0.0;
        for (int k = 0; k < kEdgeRun; ++k) {
            const long index = static_cast<long>(i) + direction * k;
            if (index < 0 || index >= static_cast<long>(support.size())) return false;
            sum += support[static_cast<size_t>(index)];
        }
        return sum >= kEdgeRun * options.edgeRunShare * strong;
    };
    begin = 0;
    while (begin < support.size() && !starts(begin, 1)) ++begin;
    end = support.size();
    while (end > begin && !starts(end - 1, -1)) --end;
}

// Tempo segments through the beats' tempo: median-smoothed intervals, cut
// greedily into lines that keep every point within the tolerance.
void FitSegments(const std::vector<double>& times, const std::vector<double>& confidence, std::vector<TempoSegment>& out) {
    if (times.size() < 3) return;
    const size_t count = times.size() - 1;
    std::vector<double> raw(count);
    std::vector<double> mid(count);
    for (size_t i = 0; i < count; ++i) {
        raw[i] = 60.0 / (times[i + 1] - times[i]);
        mid[i] = 0.5 * (times[i] + times[i + 1]);
    }
    std::vector<double> bpm(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t a = i >= kMedianIntervals / 2 ? i - kMedianIntervals / 2 : 0;
        const size_t b = std::min(count, i + kMedianIntervals / 2 + 1);
        std::vector<double> local(raw.begin() + static_cast<std::ptrdiff_t>(a), raw.begin() + static_cast<std::ptrdiff_t>(b));
        std::nth_element(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(local.size() / 2), local.end());
        bpm[i] = local[local.size() / 2];
    }
    size_t start = 0;
    while (start < count) {
        double slope = 0.0;
        double intercept = bpm[start];
        size_t end = start + 1;  // exclusive
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        auto add = [&](size_t i) {
            const double x = mid[i] - mid[start];
            sx += x;
            sy += bpm[i];
            sxx += x * x;
            sxy += x * bpm[i];
        };
        add(start);
        while (end < count) {
            const double tsx = sx, tsy = sy, tsxx = sxx, tsxy = sxy;
            add(end);
            const double m = static_cast<double>(end - start + 1);
            const double det = m * sxx - sx * sx;
            const double s = det > 0.0 ? (m * sxy - sx * sy) / det : 0.0;
            const double c = (sy - s * sx) / m;
            bool fits = true;
            for (size_t i = start; i <= end && fits; ++i) {
                const double line = c + s * (mid[i] - mid[start]);
                fits = std::fabs(bpm[i] - line) <= kSegmentTolerance * line;
            }
            if (!fits) {
                sx = tsx, sy = tsy, sxx = tsxx, sxy = tsxy;
                break;
            }
            slope = s;
            intercept = c;
            ++end;
        }
        TempoSegment segment;
        segment.start = FromSeconds(times[start]);
        segment.end = FromSeconds(times[end]);
        segment.bpmStart = intercept + slope * (times[start] - mid[start]);
        segment.bpmEnd = intercept + slope * (times[end] - mid[start]);
        double sum = 0.0;
        for (size_t i = start; i <= end; ++i) sum += confidence[i];
        segment.confidence = sum / static_cast<double>(end - start + 1);
        out.push_back(segment);
        start = end;
    }
}

}  // namespace

TempoTracker::TempoTracker(const BeatOptions& options, unsigned threads) : m_options(options), m_threads(threads) {
    const std::string fault = options.Check();
    if (!fault.empty()) throw std::invalid_argument(fault);
}

BeatResult TempoTracker::Track(const OnsetFeatures& features, const DetectorResult* detector) const {
    BeatResult result;
    if (features.flux.empty() || features.level.size() != features.flux.size() || !(features.frameRate > 0.0))
        return result;
    const std::vector<float> onset = OnsetEnvelope(features, m_options, detector);
    const Tempogram gram = MakeTempogram(onset, features, m_options, m_threads);
    if (gram.salience.empty()) return result;
    const std::vector<size_t> path = TempoPath(gram, m_options);
    const size_t none = gram.bpm.size();
    const double fps = features.frameRate;

    std::vector<Passage> passages;
    for (size_t j = 0; j < path.size(); ++j) {
        if (path[j] == none) continue;
        if (passages.empty() || passages.back().lastWindow + 1 != j) passages.push_back({j, j});
        else passages.back().lastWindow = j;
    }
    const size_t reach = static_cast<size_t>(std::lround(kSupportSeconds * fps));
    for (const Passage& passage : passages) {
        const size_t first = passage.firstWindow * gram.stepFrames;
        const size_t last = std::min(onset.size(), (passage.lastWindow + 1) * gram.stepFrames);
        if (static_cast<double>(last - first) < m_options.minSteadySeconds * fps) continue;
        const PassagePeriod period(gram, path, passage, fps);
        const bool narrow = kLongestInterval * period.Longest() + 2.0 < 65535.0;
        const std::vector<size_t> beats = narrow ? PassageBeats<uint16_t>(onset, period, first, last, m_options.tightness)
                                                 : PassageBeats<uint32_t>(onset, period, first, last, m_options.tightness);
        if (beats.size() < kEdgeRun) continue;
        std::vector<float> support(beats.size());
        for (size_t i = 0; i < beats.size(); ++i) support[i] = Support(onset, beats[i], reach);
        const double typical = std::max(1e-6, Quantile(support, 0.5));
        size_t begin = 0;
        size_t end = 0;
        PassageEdges(support, m_options, begin, end);
        // nor does a passage begin or end with beats off its period (either
        // of the first or last two intervals)
        auto offPeriod = [&](size_t a, size_t b) {
            const double interval = static_cast<double>(beats[b] - beats[a]);
            return std::fabs(interval / period(beats[b]) - 1.0) > kEdgeIntervalTolerance;
        };
        while (begin + 2 < end && (offPeriod(begin, begin + 1) || offPeriod(begin + 1, begin + 2))) ++begin;
        while (end > begin + 2 && (offPeriod(end - 2, end - 1) || offPeriod(end - 3, end - 2))) --end;
        if (end < begin + kEdgeRun) continue;
        std::vector<double> times;
        std::vector<double> confidence;
        for (size_t i = begin; i < end; ++i) {
            const size_t window = std::min(path.size() - 1, beats[i] / gram.stepFrames);
            const double salience = std::clamp(gram.Salience(window, std::min(path[window], none - 1)), 0.0, 1.0);
            BeatEvent beat;
            beat.time = features.origin + FromSeconds(static_cast<double>(beats[i]) / fps);
            beat.strength = support[i] / typical;
            beat.confidence = salience * std::min(1.0, beat.strength);
            result.beats.push_back(beat);
            times.push_back(ToSeconds(beat.time));
            confidence.push_back(salience);
        }
        FitSegments(times, confidence, result.tempo);
    }
    return result;
}

}  // namespace vorn::analysis::beats
