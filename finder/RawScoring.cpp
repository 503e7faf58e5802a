/*
 * Turns the levels of raw audio records into scores and writes them back into the same list.
 * ScoreRawData() picks the path: an audio-video list with a video value in some record gets a
 * combined score, otherwise gaps are scored from the level alone. Both paths work on a copy of the
 * records and take floor and mean from SummariseLevels(). The gap path also rescales its scores
 * around a density valley and then thins out the quiet runs.
 */
#include "finder/RawScoring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "VornFinder.h"
#include "component/VornList.h"

namespace VornMultiZodivEruverter {
namespace {

constexpr int kDensityPoints = 250;
// exp() of anything below this is exactly 0.0 in double precision, so such
// terms add nothing to a density sum.
constexpr double kExpUnderflow = -750.0;

// A record that cannot be read becomes all zeros, so vector positions keep matching list positions
// for WriteScores().
std::vector<RawAudioRecord> ReadAudioRecords(const CVornList& list) {
    std::vector<RawAudioRecord> records(static_cast<size_t>(list.GetCount()));
    for (size_t i = 0; i < records.size(); ++i) {
        if (!list.GetAt(static_cast<int32_t>(i), &records[i], sizeof(RawAudioRecord))) {
            std::memset(&records[i], 0, sizeof(RawAudioRecord));
        }
    }
    return records;
}

void WriteScores(CVornList& list, const std::vector<RawAudioRecord>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        list.SetAt(static_cast<int32_t>(i), &records[i], sizeof(RawAudioRecord));
    }
}

bool HoldsAudioRecords(const CVornList* list) {
    return list && list->GetRecordSize() == static_cast<int32_t>(sizeof(RawAudioRecord));
}

// Divides the scores so that the first valley of their density lands at 0.5.
void NormaliseToValley(std::vector<RawAudioRecord>& records) {
    // A density is never negative, so the first grid point cannot count as a fall.
    double previous = -1.0;
    bool searching = false;
    double valleyDensity = 0.0;
    double valley = 0.0;
    for (int j = 0; j < kDensityPoints; ++j) {
        const double x = static_cast<double>(j) / kDensityPoints;
        double density = 0.0;
        for (const RawAudioRecord& record : records) {
            const double d = x - record.score;
            const double exponent = -1000.0 * d * d;
            if (exponent >= kExpUnderflow) density += std::exp(exponent);
        }
        if (searching) {
            // After the first fall, the lowest density among the remaining grid points wins, the
            // earliest on a tie.
            if (density < valleyDensity) {
                valleyDensity = density;
                valley = x;
            }
        } else if (density < previous) {
            searching = true;
            valleyDensity = density;
            valley = x;
        }
        previous = density;
    }
    // A valley at 0.2 gives a divisor of 0.4, so a score of 0.2 becomes 0.5 and one of 0.1 becomes
    // 0.25. Without a fall in density the scores stay as they are.
    const double norm = (searching && valley > 0.0) ? 2.0 * valley : 1.0;
    for (RawAudioRecord& record : records) record.score /= norm;
}

// Keeps one quiet record (score <= 1) per closed run of quiet records: the
// first with the smallest score; the others of the run get 1.0 more.
void KeepQuietestOfRuns(std::vector<RawAudioRecord>& records) {
    size_t runStart = 0;
    size_t quietest = 0;
    bool inRun = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const bool quiet = records[i].score <= 1.0;
        if (quiet) {
            if (!inRun) {
                inRun = true;
                runStart = quietest = i;
            } else if (records[i].score < records[quietest].score) {
                quietest = i;
            }
        } else if (inRun) {
            // A run is adjusted once a louder record ends it; one that reaches the end of the list
            // stays unchanged. Scores 1.4, 0.3, 0.2, 0.6, 1.2 become 1.4, 1.3, 0.2, 1.6, 1.2.
            for (size_t k = runStart; k < i; ++k) {
                if (k != quietest) records[k].score += 1.0;
            }
            inRun = false;
        }
    }
}

}  // namespace

// Loudness 0..1 of a level above the floor m, relative to the mean level.
// A mean of 0 means every level is 0: no loudness.
double AudioLoudness(double level, double floor, double mean) {
    const double excess = std::max(0.0, level - floor);
    if (excess == 0.0) return 0.0;
    // An excess of a 25th of the mean gives 0.5, one equal to the mean about 0.96.
    return 1.0 - 1.0 / (excess * 25.0 / mean + 1.0);
}

// Levels at or below the bound cannot set the floor but still count in the mean: 0, 1 and 5 with a
// bound of 0 give floor 1 and mean 2.
LevelSummary SummariseLevels(const std::vector<RawAudioRecord>& records, double above, double fallbackFloor) {
    LevelSummary summary{fallbackFloor, 0.0};
    bool haveFloor = false;
    double sum = 0.0;
    for (const RawAudioRecord& record : records) {
        if (record.level > above && (!haveFloor || record.level < summary.floor)) {
            summary.floor = record.level;
            haveFloor = true;
        }
        sum += record.level;
    }
    if (!records.empty()) summary.mean = sum / static_cast<double>(records.size());
    return summary;
}

bool ScoreRawData(CVornList* rawList, int32_t framework) {
    if (!rawList || framework < FrameworkAudioVideo || framework > FrameworkVideo) return false;
    if (framework == FrameworkAudio) {
        ScoreAudioGaps(rawList);
    } else if (framework == FrameworkAudioVideo) {
        bool hasVideo = false;
        if (HoldsAudioRecords(rawList)) {
            rawList->Records().ForEach([&hasVideo](const uint8_t* bytes) {
                float video;
                std::memcpy(&video, bytes + offsetof(RawAudioRecord, videoValue), sizeof video);
                if (video > 0.0f) hasVideo = true;
            });
        }
        if (hasVideo) {
            ScoreAudioVideo(rawList);
        } else {
            ScoreAudioGaps(rawList);
        }
    }
    // Also reached when nothing was scored, as for the video framework or a list of another record
    // size.
    return true;
}

void ScoreAudioGaps(CVornList* rawList) {
    if (!HoldsAudioRecords(rawList)) return;
    std::vector<RawAudioRecord> records = ReadAudioRecords(*rawList);
    if (records.empty()) return;

    const LevelSummary levels = SummariseLevels(records, 1e-7, 0.0);
    // Keeps the division below away from a mean at or near zero.
    const double mean = levels.mean < 1e-7 ? 1.0 : levels.mean;
    for (RawAudioRecord& record : records) {
        record.score = std::max(0.0, (record.level - levels.floor) * 10.0 / mean);
    }

    // Must come before the thinning, whose limit of 1.0 means twice the valley.
    NormaliseToValley(records);
    KeepQuietestOfRuns(records);
    // Set last so that the thinning cannot raise them: both ends count as quiet whatever their
    // level.
    records.front().score = 0.0;
    records.back().score = 0.0;
    WriteScores(*rawList, records);
}

void ScoreAudioVideo(CVornList* rawList) {
    if (!HoldsAudioRecords(rawList)) return;
    std::vector<RawAudioRecord> records = ReadAudioRecords(*rawList);
    if (records.empty()) return;

    const LevelSummary levels = SummariseLevels(records, 0.0, 100000.0);

    double lowest = 1.0;
    for (RawAudioRecord& record : records) {
        // Audio is squeezed to 0.005..0.995, and video values of 0..1 to 0.1..0.9, so neither can
        // decide the score alone and the divisor below stays above 0.
        const double audio = (AudioLoudness(record.level, levels.floor, levels.mean) - 0.5) * 0.99 + 0.5;
        const double video = (static_cast<double>(record.videoValue) - 0.5) * 0.8 + 0.5;
        const double agree = video * audio;
        // An input of 0.5 is neutral: video 0.9 with audio 0.5 gives 0.45 / (0.05 + 0.45) = 0.9.
        record.score = agree / ((1.0 - video) * (1.0 - audio) + agree);
        lowest = std::min(lowest, record.score);
    }
    // Needs a second pass because the lowest score is known only after the first.
    for (RawAudioRecord& record : records) {
        if (record.score <= lowest + 0.001) record.score = 0.0;
    }
    WriteScores(*rawList, records);
}

}  // namespace VornMultiZodivEruverter
