// The audio scan: one RawAudioRecord per 100 ms of audio, holding the time
// and level of the quietest 100-ms window ending in that block.
#ifndef VORN_FINDER_AUDIOSCAN_H
#define VORN_FINDER_AUDIOSCAN_H

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CTimer;
class CVornList;

// Reads [start, end) of `source` into `rawList` (40-byte records, cleared
// first). Progress goes out as fraction * scale + offset, with time estimates
// from `timer` (may be null). Returns null, the source's own error object, or
// an error of "CVornContentFinder::AudioScan". The source is stopped on every
// path after a successful Seek; the records collected so far are kept and
// indexed.
IZulError* AudioScan(IConvertSource* source, int64_t start, int64_t end, CVornList* rawList,
                     IProgressCallback* progress, const CTimer* timer, double progressOffset, double progressScale);

}  // namespace VornMultiZodivEruverter

#endif
