#include "beat/BeatTracking.h"

#include <algorithm>
#include <cmath>

#include "dsp/Fft.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {
namespace {

constexpr double kLoudEnergy = 0.000625;
constexpr int32_t kWindow = 1024;       // records per tempo window
constexpr int32_t kWindowStep = 512;
constexpr int32_t kBoundarySearch = 1536;
constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 250.0;
constexpr double kSameTempo = 0.25;
constexpr int64_t kBeatGap = 100 * kHnsPerMillisecond;
// Bins of the spectrum of a window of the energy curve.
constexpr double kSpectrumBins = static_cast<double>(kWindow);
constexpr double kSecondsPerMinute = 60.0;
// Floors of a window's strongest power and of the similarity of two windows.
constexpr double kPowerFloor = 0.1;
constexpr double kSimilarityFloor = 0.01;
// The local mean spans two seconds of records (one per 1024 input frames).
constexpr int64_t kLocalMeanFramesPerRecord = 512;
constexpr int64_t kLocalMeanMargin = 4;  // records the local mean's width leaves at the least
// Before the first beat: far enough back for any record to follow the gap.
constexpr int64_t kNoBeatYet = -kHnsPerSecond;

struct Run {
    int32_t first;
    int32_t last;
};

std::vector<Run> LoudRuns(const std::vector<EnergyRecord>& records) {
    std::vector<Run> runs;
    bool inQuiet = false;
    Run run{0, 0};
    for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) {
        if (records[i].energy >= kLoudEnergy) {
            if (inQuiet) run.first = i;
            run.last = i;
            inQuiet = false;
        } else if (!inQuiet) {
            runs.push_back(run);
            inQuiet = true;
        }
    }
    if (!inQuiet) runs.push_back(run);
    return runs;
}

// The first bin of [low, high) with the largest positive value; 0 for none.
int32_t PeakBin(const std::vector<double>& values, int32_t low, int32_t high) {
    int32_t peak = 0;
    double best = 0.0;
    for (int32_t k = low; k < high; ++k) {
        if (values[k] > best) {
            best = values[k];
            peak = k;
        }
    }
    return peak;
}

class CSegmentWriter {
public:
    CSegmentWriter(const std::vector<EnergyRecord>& records, double dt, std::vector<TempoSegment>& segments)
        : m_records(records), m_dt(dt), m_segments(segments) {}

    void StartRun() { m_firstOfRun = true; }

    void Emit(int32_t from, int32_t to, int32_t bin) {
        const float tempo = static_cast<float>(bin * kSecondsPerMinute / (m_dt * kSpectrumBins));
        if (!m_firstOfRun && !m_segments.empty() && m_segments.back().bin == bin) {
            m_segments.back().end = m_records[to].time;
            return;
        }
        m_segments.push_back({m_records[from].time, m_records[to].time, tempo, bin});
        m_firstOfRun = false;
    }

private:
    const std::vector<EnergyRecord>& m_records;
    double m_dt;
    std::vector<TempoSegment>& m_segments;
    bool m_firstOfRun = true;
};

// The spectra of windows of the energy curve in the bins of the tempo
// range, each bin's amplitude relative to the window's strongest.
class CTempoSpectrum {
public:
    explicit CTempoSpectrum(double dt)
        : m_low(static_cast<int32_t>(
              std::min(std::floor(dt * kMinTempo * kSpectrumBins / kSecondsPerMinute), kSpectrumBins))),
          m_high(static_cast<int32_t>(
              std::min(std::ceil(dt * kMaxTempo * kSpectrumBins / kSecondsPerMinute), kSpectrumBins))) {}
    ~CTempoSpectrum() { CFft::FreeBuffer(m_buffer); }
    CTempoSpectrum(const CTempoSpectrum&) = delete;
    CTempoSpectrum& operator=(const CTempoSpectrum&) = delete;

    bool Allocate() {
        m_buffer = m_fft.AllocateBuffer();
        if (!m_buffer) return false;
        m_current.assign(m_high, 0.0);
        return true;
    }
    int32_t Low() const { return m_low; }
    int32_t High() const { return m_high; }

    // The spectrum of the kWindow records from `first` on.
    const std::vector<double>& Measure(const std::vector<EnergyRecord>& records, int32_t first) {
        for (int32_t j = 0; j < kWindow; ++j) m_buffer[j] = {static_cast<float>(records[first + j].energy), 0.0f};
        m_fft.Transform(m_buffer);
        double maxPower = kPowerFloor;
        for (int32_t k = m_low; k < m_high; ++k) {
            m_current[k] = m_buffer[k].re * m_buffer[k].re + m_buffer[k].im * m_buffer[k].im;
            maxPower = std::max(maxPower, m_current[k]);
        }
        for (int32_t k = m_low; k < m_high; ++k) m_current[k] = std::sqrt(m_current[k] / maxPower);
        return m_current;
    }

private:
    int32_t m_low;
    int32_t m_high;
    CFft m_fft;
    FftComplex* m_buffer = nullptr;
    std::vector<double> m_current;
};

// The quietest record of [from, until), the first of equals.
int32_t QuietestRecord(const std::vector<EnergyRecord>& records, int32_t from, int32_t until) {
    int32_t quietest = from;
    for (int32_t i = from + 1; i < until; ++i) {
        if (records[i].energy < records[quietest].energy) quietest = i;
    }
    return quietest;
}

// One loud run: the spectra of its windows multiply while they agree with
// the product so far; where they do not, the tempo changed and a segment of
// the product's peak tempo ends at the quietest record around the window.
void TrackRun(const Run& run, const std::vector<EnergyRecord>& records, CTempoSpectrum& spectrum,
              std::vector<double>& accumulated, CSegmentWriter& writer) {
    const int32_t low = spectrum.Low();
    const int32_t high = spectrum.High();
    std::fill(accumulated.begin(), accumulated.end(), 1.0);
    int32_t previousBoundary = run.first;
    writer.StartRun();
    for (int32_t u = run.first; u < run.last - kWindow; u += kWindowStep) {
        const std::vector<double>& current = spectrum.Measure(records, u);
        double similarity = kSimilarityFloor;
        for (int32_t k = low; k < high; ++k) similarity = std::max(similarity, accumulated[k] * current[k]);
        if (similarity >= kSameTempo) {
            for (int32_t k = low; k < high; ++k) accumulated[k] *= current[k];
            continue;
        }
        const int32_t peak = PeakBin(accumulated, low, high);
        const int32_t boundary = QuietestRecord(records, u, std::min(u + kBoundarySearch, run.last));
        writer.Emit(previousBoundary, boundary, peak);
        previousBoundary = boundary;
        for (int32_t k = low; k < high; ++k) accumulated[k] = current[k];
    }
    writer.Emit(previousBoundary, run.last, PeakBin(accumulated, low, high));
}

// Each record's mean energy over `width` records around it (shifted inside
// the list at its ends).
void ComputeLocalMeans(std::vector<EnergyRecord>& records, int64_t width) {
    const int64_t count = static_cast<int64_t>(records.size());
    for (int64_t i = 0; i < count; ++i) {
        int64_t first = std::max<int64_t>(0, i - width / 2);
        if (first + width >= count) first = count - width;
        double sum = 0.0;
        for (int64_t j = first; j < first + width; ++j) sum += records[j].energy;
        records[i].localMean = sum / static_cast<double>(width);
    }
}

}  // namespace

bool AnalyzeTempo(const CAudioDataContainer& container, std::vector<TempoSegment>& segments) {
    segments.clear();
    const std::vector<EnergyRecord>& records = container.Records();
    if (records.size() < static_cast<size_t>(kWindow)) return false;
    const double dt = static_cast<double>(records[1].time - records[0].time) / kHnsPerSecond;
    if (!(dt > 0.0)) return false;

    const std::vector<Run> runs = LoudRuns(records);
    CTempoSpectrum spectrum(dt);
    if (!spectrum.Allocate()) return false;
    std::vector<double> accumulated(spectrum.High(), 0.0);
    CSegmentWriter writer(records, dt, segments);
    for (const Run& run : runs) {
        if (run.last - run.first >= kWindow) TrackRun(run, records, spectrum, accumulated, writer);
    }
    return true;
}

void PickBeats(CAudioDataContainer& container, double sensitivity, std::vector<Beat>& beats) {
    std::vector<EnergyRecord>& records = container.Records();
    const int64_t count = static_cast<int64_t>(records.size());
    int64_t width = container.GetWaveFormat().samplesPerSec / kLocalMeanFramesPerRecord;
    if (width > count - kLocalMeanMargin) width = count - kLocalMeanMargin;
    const double factor = sensitivity + 1.0;
    beats.clear();
    if (width <= 0) {
        for (EnergyRecord& record : records) record.localMean = 0.0;
        return;
    }
    ComputeLocalMeans(records, width);

    int64_t last = kNoBeatYet;
    double best = 0.0;
    int64_t bestTime = 0;
    bool inPeak = false;
    for (const EnergyRecord& record : records) {
        const bool candidate = record.time > last + kBeatGap && record.energy > record.localMean * factor * factor;
        if (candidate) {
            if (record.energy > best) {
                best = record.energy;
                bestTime = record.time;
                inPeak = true;
            }
        } else if (inPeak) {
            beats.push_back({bestTime, static_cast<float>(best)});
            last = bestTime;
            best = 0.0;
            bestTime = 0;
            inPeak = false;
        }
    }
    if (inPeak) beats.push_back({bestTime, static_cast<float>(best)});
}

}  // namespace VornMultiZodivEruverter
