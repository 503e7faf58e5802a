// Reduces each decoded picture to its block means (PictureThumb) by
// sampling 16 points per block, and decides as it goes where new shots may
// start: the candidate cuts are tested over a window of a few seconds of
// reduced pictures, and of each stretch between them a few key pictures
// stay. What it keeps grows by a few bytes a picture and a few key pictures
// a candidate.
#ifndef VORN_ANALYSIS_SHOTS_SHOTFEED_H
#define VORN_ANALYSIS_SHOTS_SHOTFEED_H

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "analysis/Records.h"
#include "analysis/shots/CutFinder.h"
#include "analysis/shots/ShotFeatures.h"
#include "analysis/shots/ShotOptions.h"

namespace vorn::analysis {

class ShotFeed {
public:
    // std::invalid_argument when CheckShotOptions refuses the options.
    explicit ShotFeed(const ShotOptions& options = ShotOptions{});

    // Returns false and keeps nothing of a picture that has a missing plane,
    // is smaller than 32 x 18, has a stride shorter than its width, stops
    // before it starts or starts before the previous picture.
    bool Add(const Picture& picture);

    // What the decision needs of the pictures so far, the last ones tested
    // as the end of the recording; the feed goes on unchanged.
    ShotFeatures Features() const;
    // The same, and the feed starts empty again.
    ShotFeatures Take();

    // Pictures taken so far.
    size_t Count() const { return starts_.size(); }
    // The reduced picture of picture index while it is still in the window
    // (the last few seconds), else null.
    const PictureThumb* Thumb(size_t index) const;
    // Memory the feed holds, in bytes.
    size_t RetainedBytes() const;

private:
    void Layout(int width, int height);
    // Tests what the window allows (everything at the end of the
    // recording), samples key pictures and drops what is no longer read.
    void Advance(bool atEnd);
    void Sample(size_t index);
    void ClosePiece();
    bool InFadeRamp(size_t index) const;

    ShotOptions options_;
    // What the decision gets, in deques: they grow without spare room.
    std::deque<PictureStats> stats_;
    std::deque<Hns> starts_;
    Hns lastStop_ = 0;
    double frameSeconds_ = 0.04;
    std::vector<CutCandidate> candidates_;
    std::deque<KeyPicture> keys_;
    int width_ = 0;
    int height_ = 0;
    // Sample positions: 4 per block and axis.
    std::vector<int> lumaColumns_, lumaRows_, chromaColumns_, chromaRows_;

    std::optional<CutFinder> finder_;  // once the picture rate is known
    size_t chunk_ = 0;                   // pictures tested at once
    std::vector<PictureThumb> window_;   // pictures base_ ... Count() - 1
    std::vector<char> inZone_;           // beside window_: a candidate's picture
    size_t base_ = 0;
    size_t tested_ = 0;   // pictures before it are tested
    size_t sampled_ = 0;  // pictures before it went through Sample
    // The open stretch between candidates: samples every stride_ pictures
    // from pieceStart_, at most twice keyFrames of them.
    bool pieceOpen_ = false;
    size_t pieceStart_ = 0;
    size_t stride_ = 1;
    std::vector<KeyPicture> samples_;
};

}  // namespace vorn::analysis

#endif
