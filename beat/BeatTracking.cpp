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
constexpr int64_t kBeatGap = 1000000;   // 0.1 s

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
        const float tempo = static_cast<float>(bin * 60.0 / (m_dt * 1024.0));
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

}  // namespace

bool AnalyzeTempo(const CAudioDataContainer& container, std::vector<TempoSegment>& segments) {
    segments.clear();
    const std::vector<EnergyRecord>& records = container.Records();
    if (records.size() < static_cast<size_t>(kWindow)) return false;
    const double dt = static_cast<double>(records[1].time - records[0].time) / kHnsPerSecond;
    if (!(dt > 0.0)) return false;

    const std::vector<Run> runs = LoudRuns(records);
    // Bins of the spectrum of the energy curve; the spectrum has 1024 of them.
    const int32_t low = static_cast<int32_t>(std::min(std::floor(dt * kMinTempo * 1024.0 / 60.0), 1024.0));
    const int32_t high = static_cast<int32_t>(std::min(std::ceil(dt * kMaxTempo * 1024.0 / 60.0), 1024.0));
    CFft fft;
    FftComplex* buffer = fft.AllocateBuffer();
    if (!buffer) return false;
    std::vector<double> accumulated(high, 0.0);
    std::vector<double> current(high, 0.0);
    CSegmentWriter writer(records, dt, segments);

    for (const Run& run : runs) {
        if (run.last - run.first < kWindow) continue;
        std::fill(accumulated.begin(), accumulated.end(), 1.0);
        int32_t previousBoundary = run.first;
        writer.StartRun();
        for (int32_t u = run.first; u < run.last - kWindow; u += kWindowStep) {
            for (int32_t j = 0; j < kWindow; ++j) buffer[j] = {static_cast<float>(records[u + j].energy), 0.0f};
            fft.Transform(buffer);
            double maxPower = 0.1;
            for (int32_t k = low; k < high; ++k) {
                current[k] = buffer[k].re * buffer[k].re + buffer[k].im * buffer[k].im;
                maxPower = std::max(maxPower, current[k]);
            }
            double similarity = 0.01;
            for (int32_t k = low; k < high; ++k) {
                current[k] = std::sqrt(current[k] / maxPower);
                similarity = std::max(similarity, accumulated[k] * current[k]);
            }
            if (similarity >= kSameTempo) {
                for (int32_t k = low; k < high; ++k) accumulated[k] *= current[k];
                continue;
            }
            // The tempo changed: cut at the quietest record around the window.
            const int32_t peak = PeakBin(accumulated, low, high);
            const int32_t searchEnd = std::min(u + kBoundarySearch, run.last);
            int32_t boundary = u;
            for (int32_t i = u + 1; i < searchEnd; ++i) {
                if (records[i].energy < records[boundary].energy) boundary = i;
            }
            writer.Emit(previousBoundary, boundary, peak);
            previousBoundary = boundary;
            for (int32_t k = low; k < high; ++k) accumulated[k] = current[k];
        }
        writer.Emit(previousBoundary, run.last, PeakBin(accumulated, low, high));
    }
    CFft::FreeBuffer(buffer);
    return true;
}

void PickBeats(CAudioDataContainer& container, double sensitivity, std::vector<Beat>& beats) {
    std::vector<EnergyRecord>& records = container.Records();
    const int64_t count = static_cast<int64_t>(records.size());
    int64_t width = container.GetWaveFormat().samplesPerSec / 512;
    if (width > count - 4) width = count - 4;
    const double factor = sensitivity + 1.0;
    beats.clear();
    if (width <= 0) {
        for (EnergyRecord& record : records) record.localMean = 0.0;
        return;
    }
    for (int64_t i = 0; i < count; ++i) {
        int64_t first = std::max<int64_t>(0, i - width / 2);
        if (first + width >= count) first = count - width;
        double sum = 0.0;
        for (int64_t j = first; j < first + width; ++j) sum += records[j].energy;
        records[i].localMean = sum / static_cast<double>(width);
    }

    int64_t last = -10000000;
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
