// Scores of the raw audio records: low at quiet points that stand out from
// their surroundings (audio), or a break probability combining loudness and
// framing similarity (audio-video).
#ifndef VORN_FINDER_RAWSCORING_H
#define VORN_FINDER_RAWSCORING_H

#include <cstdint>
#include <vector>

#include "VornFinder.h"

namespace VornMultiZodivEruverter {

class CVornList;

// Scores `rawList` as its framework asks: audio gaps for framework 2, and
// for framework 1 unless no record has a video value; nothing for video.
// false without a list or a framework.
bool ScoreRawData(CVornList* rawList, int32_t framework);

struct LevelSummary {
    double floor;  // the smallest level above the bound, or the fallback
    double mean;   // 0 for no records
};

// The quiet floor and the mean of the records' levels.
LevelSummary SummariseLevels(const std::vector<RawAudioRecord>& records, double above, double fallbackFloor);

// Loudness 0..1 of an audio level above `floor`, relative to the mean level
// `mean`; a level at or below the floor is 0 (also when the mean is 0).
double AudioLoudness(double level, double floor, double mean);

// Both do nothing unless the list exists and holds 40-byte records.
void ScoreAudioGaps(CVornList* rawList);
void ScoreAudioVideo(CVornList* rawList);

}  // namespace VornMultiZodivEruverter

#endif
