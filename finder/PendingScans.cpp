// Placeholder until the video scans land: both report that the framework
// cannot scan video yet.
#include "AudioVideoScan.h"
#include "VideoScan.h"
#include "ZulError.h"

namespace VornMultiZodivEruverter {

IZulError* VideoScan(IConvertSource*, int64_t, int64_t, CVornList*, IProgressCallback*) {
    return MakeError(ErrInvalidState, VORN_TEXT("CVornContentFinder::VideoScan"), VORN_TEXT("not available"));
}

IZulError* AudioVideoScan(int64_t, int64_t, IConvertSource*, IConvertSource*, CVornList*, IProgressCallback*) {
    return MakeError(ErrInvalidState, VORN_TEXT("CVornContentFinder::AudioVideoScan"), VORN_TEXT("not available"));
}

}  // namespace VornMultiZodivEruverter
