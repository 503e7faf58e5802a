// The audio-video scan: one RawAudioRecord per scene, combining the audio
// level near the scene start with the framing similarity to the two scenes
// before it.
#ifndef VORN_FINDER_AUDIOVIDEOSCAN_H
#define VORN_FINDER_AUDIOVIDEOSCAN_H

#include "VornConvert.h"

namespace VornMultiZodivEruverter {

class CVornList;

IZulError* AudioVideoScan(int64_t start, int64_t end, IConvertSource* audioSource, IConvertSource* videoSource,
                          CVornList* rawList, IProgressCallback* progress);

}  // namespace VornMultiZodivEruverter

#endif
