// Small media files made by the test run with FFmpeg's command-line encoder.
#ifndef VORN_TESTS_MEDIAFILES_H
#define VORN_TESTS_MEDIAFILES_H

#include <string>

namespace VornTest {

// Runs "ffmpeg -y -hide_banner -loglevel error <arguments>"; true on success.
bool Ffmpeg(const std::string& arguments);

// Whether this FFmpeg build has the encoder (e.g. "libx264").
bool HasEncoder(const std::string& name);

}  // namespace VornTest

#endif
