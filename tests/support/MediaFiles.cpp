/*
 * Builds shell commands for ffmpeg and judges them by exit status, and overwrites AAC payloads in
 * place by walking the ADTS frame headers.
 */
#include "tests/support/MediaFiles.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/support/TempDir.h"

namespace VornTest {

bool Ffmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -y -hide_banner -loglevel error " + arguments + " </dev/null";
    return std::system(command.c_str()) == 0;
}

// The pipeline's status is that of grep, so the answer rests on the printed help text and not on
// ffmpeg's own exit code.
bool HasEncoder(const std::string& name) {
    const std::string command = "ffmpeg -hide_banner -h encoder=" + name + " 2>/dev/null | grep -q '^Encoder '";
    return std::system(command.c_str()) == 0;
}

void DamageAdts(const std::filesystem::path& from, const std::filesystem::path& to, size_t firstDamaged) {
    std::vector<uint8_t> bytes = ReadBytes(from);
    uint32_t state = 3;
    size_t frame = 0;
    for (size_t at = 0; at + 7 <= bytes.size() && bytes[at] == 0xFF && (bytes[at + 1] & 0xF0) == 0xF0; ++frame) {
        // The 13-bit frame length, header included, spans three bytes: low bits 1, then 0x20 and
        // 0x40 give 2048 + 256 + 2 = 2306.
        const size_t length = ((bytes[at + 3] & 3u) << 11) | (bytes[at + 4] << 3) | (bytes[at + 5] >> 5);
        // A length shorter than the header would stall the walk, at 0 forever.
        if (length < 7) break;
        for (size_t i = at + 7; frame >= firstDamaged && i < std::min(at + length, bytes.size()); ++i) {
            state = state * 1664525u + 1013904223u;
            bytes[i] = static_cast<uint8_t>(state >> 24);
        }
        at += length;
    }
    WriteBytes(to, bytes);
}

}  // namespace VornTest
