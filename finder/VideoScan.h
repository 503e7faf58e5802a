// The video scan: one RawVideoRecord per picture, then the continuity error
// at every boundary.
#ifndef VORN_FINDER_VIDEOSCAN_H
#define VORN_FINDER_VIDEOSCAN_H

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CVornList;

// Reads the pictures of [start, end) of `source` into `rawList` (24-byte
// records, cleared first). Returns null, the source's Seek error, or an error
// of "CVornContentFinder::VideoScan".
IZulError* VideoScan(IConvertSource* source, int64_t start, int64_t end, CVornList* rawList,
                     IProgressCallback* progress);

}  // namespace VornMultiZodivEruverter

#endif
