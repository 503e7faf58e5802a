// The audio-video scan: one RawAudioRecord per scene, combining the audio
// level near the scene start with the framing similarity to the two scenes
// before it.
#ifndef VORN_FINDER_AUDIOVIDEOSCAN_H
#define VORN_FINDER_AUDIOVIDEOSCAN_H

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CVornList;

// Scans the audio of [start, end) into a private list, then the pictures of
// `videoSource` into `rawList` (40-byte records, cleared first): an opening
// record, one per scene from the fourth scene on, and a closing record.
// Pictures that deliver less than a whole luminance plane are not measured.
// Returns null, an error object of either source unchanged, an error of the
// audio scan, of "CVornSceneDetector::Initialize" or of
// "CVornContentFinder::AudioVideoScan". After a user break in the video pass
// the records so far are kept, without closing record and unindexed.
IZulError* AudioVideoScan(int64_t start, int64_t end, IConvertSource* audioSource, IConvertSource* videoSource,
                          CVornList* rawList, IProgressCallback* progress);

}  // namespace VornMultiZodivEruverter

#endif
