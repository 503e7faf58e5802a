// Plain records that the stages of the analysis layer take and return. Every
// time is a signed count of 100 ns from the recording's start, as in the
// component; writers turn them into seconds.
#ifndef VORN_ANALYSIS_RECORDS_H
#define VORN_ANALYSIS_RECORDS_H

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace vorn::analysis {

using Hns = int64_t;
constexpr Hns kHnsPerSecond = 10'000'000;

inline double ToSeconds(Hns t) { return static_cast<double>(t) / kHnsPerSecond; }
inline Hns FromSeconds(double seconds) { return static_cast<Hns>(std::llround(seconds * kHnsPerSecond)); }

// A stretch of time, start inclusive, end exclusive.
struct Span {
    Hns start = 0;
    Hns end = 0;
};

// One buffer of the decoded audio as the pass hands it to a stage:
// interleaved signed 16-bit PCM, valid for the duration of the call only.
struct AudioBlock {
    const int16_t* pcm = nullptr;
    size_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
    Hns start = 0;
};

// One decoded picture (YV12 planes: Y, then V, then U at half width and
// height), valid for the duration of the call only.
struct Picture {
    const uint8_t* y = nullptr;
    const uint8_t* v = nullptr;
    const uint8_t* u = nullptr;
    int width = 0;
    int height = 0;
    int yStride = 0;
    int chromaStride = 0;
    Hns start = 0;
    Hns stop = 0;
};

}  // namespace vorn::analysis

#endif
