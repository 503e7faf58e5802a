// Small media files made by the test run with FFmpeg's command-line encoder.
#ifndef VORN_TESTS_MEDIAFILES_H
#define VORN_TESTS_MEDIAFILES_H

#include <filesystem>
#include <string>

namespace VornTest {

// Runs "ffmpeg -y -hide_banner -loglevel error <arguments>"; true on success.
bool Ffmpeg(const std::string& arguments);

// Whether this FFmpeg build has the encoder (e.g. "libx264").
bool HasEncoder(const std::string& name);

// Copies an AAC stream in ADTS frames with the payload of every frame from
// `firstDamaged` on replaced by noise (fixed seed); from 0 on, nothing tells
// the stream's format any more.
void DamageAdts(const std::filesystem::path& from, const std::filesystem::path& to, size_t firstDamaged);

}  // namespace VornTest

#endif
