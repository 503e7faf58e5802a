// A recording of known structure for the tests of the pass and of
// `vorn analyze`, made with FFmpeg's encoders.
#ifndef VORN_TESTS_SUPPORT_BROADCASTFILE_H
#define VORN_TESTS_SUPPORT_BROADCASTFILE_H

#include <ostream>
#include <string>

namespace VornTest {

// A broadcast in small: a letterboxed programme with a logo in three shots,
// a block of two full-frame spots of two shots each with louder noise, black
// pauses in silence around them, then the programme again over a click track
// at 120 BPM. 98 s at 25 pictures a second, 44.1 kHz stereo, the audio in
// frames of `frameSamples` (the audio encoder's). FFmpeg arguments that write it to `path`.
std::string BroadcastArguments(const std::string& videoCodec, const std::string& audioCodec, int frameSamples,
                               const std::string& path);

// The broadcast in the encodings the tests of the pass run on.
struct BroadcastRecording {
    const char* name;
    const char* file;
    const char* videoCodec;
    const char* audioCodec;
    const char* encoder;  // needed by the FFmpeg build
    int frameSamples;     // of the audio encoder
};

inline void PrintTo(const BroadcastRecording& recording, std::ostream* out) { *out << recording.name; }

inline const BroadcastRecording kBroadcastRecordings[] = {
    {"mpeg2_mp2", "broadcast.mpg", "-c:v mpeg2video -threads 1 -g 12 -b:v 600k", "-c:a mp2 -b:a 192k", "mpeg2video", 1152},
    {"h264_aac", "broadcast.mp4", "-c:v libx264 -threads 1 -preset veryfast -g 50", "-c:a aac -b:a 128k", "libx264", 1024},
};

// Writes each recording whose encoder this FFmpeg has into `folder`; false
// when FFmpeg fails on one.
bool WriteBroadcastRecordings(const std::string& folder);

}  // namespace VornTest

#endif
