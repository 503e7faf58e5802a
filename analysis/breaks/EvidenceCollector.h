// Reduces the decoded pictures and audio of a recording to BreakEvidence as
// they pass. Pictures and audio blocks are each taken in time order; the two
// streams may interleave in any way. Works on a grid of samples of each
// picture, so a picture costs a few microseconds whatever its size.
#ifndef VORN_ANALYSIS_BREAKS_EVIDENCECOLLECTOR_H
#define VORN_ANALYSIS_BREAKS_EVIDENCECOLLECTOR_H

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/Records.h"
#include "analysis/breaks/BreakEvidence.h"
#include "analysis/breaks/EvidenceOptions.h"

namespace vorn::analysis::breaks {

class EvidenceCollector {
public:
    // Throws std::invalid_argument when options.Check() fails.
    explicit EvidenceCollector(const EvidenceOptions& options = {});

    // Throw std::invalid_argument on a picture without a luma plane, with a
    // size below 16 x 16 or a stride below its width, and on audio with no
    // channels or no sample rate; the collector is unchanged then.
    void Add(const Picture& picture);
    void Add(const AudioBlock& audio);

    // Closes open runs and seconds and hands over the evidence; the collector
    // starts afresh.
    BreakEvidence Finish();

    // Reduced picture: kThumbColumns x kThumbRows luma samples.
    static constexpr int kThumbColumns = 64;
    static constexpr int kThumbRows = 48;

private:
    struct VideoSecond {
        int pictures = 0;
        int blackPictures = 0;
        int cuts = 0;
        int bars[4] = {-1, -1, -1, -1};
        std::bitset<kLogoPoints> stableEdges;
    };
    struct AudioSecond {
        double sumSquares = 0;  // normalised to full scale
        int64_t values = 0;
    };

    void Layout(int width, int height);
    void CloseVideoSecond();
    void CloseWindow();

    EvidenceOptions options_;
    BreakEvidence evidence_;

    // Picture layout for the current size.
    int width_ = 0;
    int height_ = 0;
    std::array<int, kThumbColumns> thumbX_{};
    std::array<int, kThumbRows> thumbY_{};
    int logoDx_ = 1;
    int logoDy_ = 1;

    // Pictures.
    std::array<uint8_t, kThumbColumns * kThumbRows> thumb_{};
    std::array<uint8_t, kThumbColumns * kThumbRows> lastThumb_{};
    bool lastWasPicture_ = false;  // lastThumb_ holds a picture that was not black
    bool inBlack_ = false;
    Span black_;
    int64_t videoSecond_ = -1;
    VideoSecond video_;
    std::array<uint16_t, kLogoPoints> edgeCounts_{};
    std::vector<VideoSecond> videoSeconds_;

    // Audio.
    int channels_ = 0;
    int sampleRate_ = 0;
    int64_t windowFrames_ = 0;
    int64_t nextFrame_ = -1;  // absolute index of the next expected sample frame
    int64_t windowStart_ = 0;
    int64_t windowFill_ = 0;
    double windowSquares_ = 0;
    bool inQuiet_ = false;
    Span quiet_;
    std::vector<AudioSecond> audioSeconds_;
    Hns audioEnd_ = 0;
    Hns videoEnd_ = 0;
};

}  // namespace vorn::analysis::breaks

#endif
