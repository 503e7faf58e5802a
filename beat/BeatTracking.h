// Tempo stretches and beats from the energy records of an audio data
// container.
#ifndef VORN_BEAT_BEATTRACKING_H
#define VORN_BEAT_BEATTRACKING_H

#include <cstdint>
#include <vector>

#include "converter/AudioDataContainer.h"

namespace VornMultiZodivEruverter {

struct TempoSegment {
    int64_t start;  // time of the first record of the stretch, 100 ns
    int64_t end;    // time of the record that closes it
    float tempo;    // beats per minute
    int32_t bin;    // winning bin of the 1024-point spectrum of the energy curve
};

struct Beat {
    int64_t time;    // 100 ns
    float strength;  // energy of the record at the beat
};

// Splits the loud stretches of the records into segments of steady tempo
// (20 to 250 beats per minute). Empties `segments` first. false, with no
// segment, when there are fewer than 1024 records, the first two records are
// not in increasing time order, or the transform buffer cannot be allocated.
bool AnalyzeTempo(const CAudioDataContainer& container, std::vector<TempoSegment>& segments);

// Marks a beat at the strongest record of every run of records whose energy
// exceeds (sensitivity + 1)² times its local mean, beats at least 0.1 s
// apart. Empties `beats` first and writes every record's local mean. With a
// mean window of no record (fewer than five records, or fewer than 512
// samples per second) there is no beat and every local mean is 0.
void PickBeats(CAudioDataContainer& container, double sensitivity, std::vector<Beat>& beats);

}  // namespace VornMultiZodivEruverter

#endif
