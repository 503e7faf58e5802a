// A recording of known structure for the tests of the pass and of
// `vorn analyze`, made with FFmpeg's encoders.
#ifndef VORN_TESTS_ANALYSIS_PASS_BROADCASTFILE_H
#define VORN_TESTS_ANALYSIS_PASS_BROADCASTFILE_H

#include <string>

namespace VornTest {

// A broadcast in small: a letterboxed programme with a logo in three shots,
// a block of two full-frame spots of two shots each with louder noise, black
// pauses in silence around them, then the programme again over a click track
// at 120 BPM. 98 s at 25 pictures a second, 44.1 kHz stereo, the audio in
// frames of `frameSamples` (the audio encoder's). FFmpeg arguments that write it to `path`.
std::string BroadcastArguments(const std::string& videoCodec, const std::string& audioCodec, int frameSamples,
                               const std::string& path);

}  // namespace VornTest

#endif
