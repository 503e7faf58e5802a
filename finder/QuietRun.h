// Runs of quiet audio in the audio-video scan's private list of loudness
// scores.
#ifndef VORN_FINDER_QUIETRUN_H
#define VORN_FINDER_QUIETRUN_H

#include <cstdint>

namespace VornMultiZodivEruverter {

class CVornList;

// Finds the next run of quiet records (score below 0.5) from `first` on:
// true with *quietest := the first record of the run with the smallest score
// and *next := the position after the record that ends the run (the count
// when the list ends it). false, outputs untouched, when no quiet record
// follows, or for a null list or a list of other than 40-byte records.
bool FindQuietRun(const CVornList* list, int32_t first, int32_t* next, int32_t* quietest);

}  // namespace VornMultiZodivEruverter

#endif
