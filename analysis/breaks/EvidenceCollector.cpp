/*
 * Pictures are sampled on fixed grids and audio is summed in short windows, with totals of both
 * kept per whole second. Each stream has its own open state: a second and a black run for
 * pictures, a window and a quiet run for audio. That state moves to the lists once the stream has
 * passed it, and Finish moves whatever is still open at the end. The grids must be laid out before
 * a picture is sampled, which Add ensures because width and height start at 0.
 */
#include "analysis/breaks/EvidenceCollector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace vorn::analysis::breaks {

namespace {

constexpr int kMinPictureSide = 16;
constexpr double kFullScale = 32768.0;
// Digital silence has a mean square of 0, whose logarithm would be minus infinity.
constexpr double kPowerFloor = 1e-12;  // -120 dB

// Times before 0 count towards second 0, so the result can serve as a vector index.
int64_t SecondOf(Hns t) { return t <= 0 ? 0 : t / kHnsPerSecond; }

// Full scale is a mean square of 1.0, or 0 dB; 0.00001 gives -50 dB.
float PowerDb(double meanSquare) {
    return static_cast<float>(10.0 * std::log10(std::max(meanSquare, kPowerFloor)));
}

}  // namespace

EvidenceCollector::EvidenceCollector(const EvidenceOptions& options) : options_(options) {
    const std::string problem = options_.Check();
    if (!problem.empty()) throw std::invalid_argument(problem);
}

void EvidenceCollector::Layout(int width, int height) {
    width_ = width;
    height_ = height;
    // Takes the middle of each grid cell: at width 1920 the cells are 30 wide and the first
    // columns are 15, 45 and 75.
    for (int c = 0; c < kThumbColumns; ++c) thumbX_[c] = ((2 * c + 1) * width) / (2 * kThumbColumns);
    for (int r = 0; r < kThumbRows; ++r) thumbY_[r] = ((2 * r + 1) * height) / (2 * kThumbRows);

    // The gradient spans one grid step, so an edge between two points is seen.
    const double regionW = std::max<double>(kLogoColumns, options_.cornerWidthShare * width);
    const double regionH = std::max<double>(kLogoRows, options_.cornerHeightShare * height);
    const double stepX = regionW / kLogoColumns;
    const double stepY = regionH / kLogoRows;
    logoDx_ = std::max(1, static_cast<int>(std::lround(stepX)));
    logoDy_ = std::max(1, static_cast<int>(std::lround(stepY)));
    int i = 0;
    // Bit 0 of the corner number picks the right side and bit 1 the bottom, so corner 3 is bottom
    // right.
    for (int corner = 0; corner < kLogoCorners; ++corner) {
        const double x0 = (corner & 1) ? width - regionW : 0.0;
        const double y0 = (corner & 2) ? height - regionH : 0.0;
        for (int r = 0; r < kLogoRows; ++r) {
            for (int c = 0; c < kLogoColumns; ++c, ++i) {
                const int x = static_cast<int>(x0 + (c + 0.5) * stepX);
                const int y = static_cast<int>(y0 + (r + 0.5) * stepY);
                // The margin of one gradient step keeps the right and lower neighbours, which Add
                // reads for each point, inside the picture.
                evidence_.logoX[i] = static_cast<int16_t>(std::clamp(x, 0, width - 1 - logoDx_));
                evidence_.logoY[i] = static_cast<int16_t>(std::clamp(y, 0, height - 1 - logoDy_));
            }
        }
    }
    evidence_.width = width;
    evidence_.height = height;
}

void EvidenceCollector::Add(const Picture& picture) {
    // The checks come before the first write to a member, so a refused picture leaves no trace.
    if (!picture.y) throw std::invalid_argument("picture without a luma plane");
    if (picture.width < kMinPictureSide || picture.height < kMinPictureSide)
        throw std::invalid_argument("picture smaller than 16 x 16");
    if (picture.yStride < picture.width) throw std::invalid_argument("luma stride below the picture's width");

    // Two pictures of different size are not compared for a cut, since their samples come from
    // different places.
    if (picture.width != width_ || picture.height != height_) {
        Layout(picture.width, picture.height);
        lastWasPicture_ = false;
    }
    const int64_t second = SecondOf(picture.start);
    // The second only moves forward: a picture with an earlier time is counted in the open second.
    // At the first picture videoSecond_ is -1 and there is nothing to close.
    if (second > videoSecond_) {
        if (videoSecond_ >= 0) CloseVideoSecond();
        videoSecond_ = second;
    }
    videoEnd_ = std::max(videoEnd_, picture.stop);

    const uint8_t* y = picture.y;
    const ptrdiff_t stride = picture.yStride;
    int sum = 0;
    int bright = 0;
    for (int r = 0; r < kThumbRows; ++r) {
        const uint8_t* row = y + thumbY_[r] * stride;
        uint8_t* out = &thumb_[r * kThumbColumns];
        for (int c = 0; c < kThumbColumns; ++c) {
            const uint8_t v = row[thumbX_[c]];
            out[c] = v;
            sum += v;
            bright += v > options_.blackPixelLuma;
        }
    }
    constexpr int samples = kThumbColumns * kThumbRows;
    // Both limits are scaled by the 3072 samples to compare plain sums. With the defaults the sum
    // may reach 28 * 3072 = 86016, and 0.03 * 3072 = 92.16 lets 92 bright samples pass but not 93.
    const bool black = sum <= options_.blackMeanLuma * samples && bright <= options_.blackBrightShare * samples;
    if (black) {
        if (!inBlack_) black_.start = picture.start;
        black_.end = picture.stop;
        inBlack_ = true;
        ++video_.blackPictures;
        // The first picture after black has no predecessor to differ from, so leaving black is not
        // counted as a cut.
        lastWasPicture_ = false;
        return;
    }
    // A black run may span many seconds; it ends at the first picture that is not black, or in
    // Finish.
    if (inBlack_) {
        evidence_.blackRuns.push_back(black_);
        inBlack_ = false;
    }
    // Counted after the black test, so this is the number of pictures that were probed for edges,
    // the base of the share in CloseVideoSecond.
    ++video_.pictures;

    if (lastWasPicture_) {
        int change = 0;
        for (int i = 0; i < samples; ++i) change += std::abs(thumb_[i] - lastThumb_[i]);
        // The default of 20 asks for a summed change of 20 * 3072 = 61440.
        if (change >= options_.cutChangeLuma * samples) ++video_.cuts;
    }
    lastThumb_ = thumb_;
    lastWasPicture_ = true;

    // Bars: border rows and columns of the reduced picture that are dark.
    const int rowLimit = static_cast<int>(options_.barBrightShare * kThumbColumns);
    // Truncated to whole samples: with a share of 0.2 a dark row may hold 12 bright samples of 64,
    // a dark column 9 of 48.
    const int columnLimit = static_cast<int>(options_.barBrightShare * kThumbRows);
    auto rowDark = [&](int r) {
        int n = 0;
        for (int c = 0; c < kThumbColumns; ++c) n += thumb_[r * kThumbColumns + c] > options_.barLuma;
        return n <= rowLimit;
    };
    auto columnDark = [&](int c) {
        int n = 0;
        for (int r = 0; r < kThumbRows; ++r) n += thumb_[r * kThumbColumns + c] > options_.barLuma;
        return n <= columnLimit;
    };
    // Each count stops at half the grid, so opposite bars cannot overlap and the index of the next
    // sample stays valid. At height 1080, six dark rows put the edge between samples 123 and 146,
    // giving a top bar of 134.
    int top = 0;
    while (top < kThumbRows / 2 && rowDark(top)) ++top;
    int bottom = 0;
    while (bottom < kThumbRows / 2 && rowDark(kThumbRows - 1 - bottom)) ++bottom;
    int left = 0;
    while (left < kThumbColumns / 2 && columnDark(left)) ++left;
    int right = 0;
    while (right < kThumbColumns / 2 && columnDark(kThumbColumns - 1 - right)) ++right;
    // A bar's edge lies between its last dark sample and the next one.
    const int bars[4] = {
        top ? (thumbY_[top - 1] + thumbY_[top]) / 2 : 0,
        bottom ? height_ - (thumbY_[kThumbRows - bottom] + thumbY_[kThumbRows - 1 - bottom]) / 2 : 0,
        left ? (thumbX_[left - 1] + thumbX_[left]) / 2 : 0,
        right ? width_ - (thumbX_[kThumbColumns - right] + thumbX_[kThumbColumns - 1 - right]) / 2 : 0,
    };
    // Keeps the narrowest bar of the second, because a dark scene can look like a bar in single
    // pictures while a real bar is there in all of them. -1 means not measured yet, and stays when
    // the second has only black pictures.
    for (int i = 0; i < 4; ++i)
        if (video_.bars[i] < 0 || bars[i] < video_.bars[i]) video_.bars[i] = bars[i];

    const int edge = options_.logoEdgeLuma;
    const ptrdiff_t down = logoDy_ * stride;
    for (int i = 0; i < kLogoPoints; ++i) {
        const uint8_t* p = y + evidence_.logoY[i] * stride + evidence_.logoX[i];
        // The sum of the steps to the right and downward neighbour, 0 to 510, so an edge in either
        // direction counts.
        const int g = std::abs(p[logoDx_] - p[0]) + std::abs(p[down] - p[0]);
        edgeCounts_[i] += g >= edge;
    }
}

void EvidenceCollector::CloseVideoSecond() {
    for (int i = 0; i < kLogoPoints; ++i) {
        // With 25 pictures and a share of 0.7 the limit is 17.5, so an edge must show in 18.
        // Without the test for pictures, 0 >= 0 would mark every point stable in a black second.
        video_.stableEdges[i] = video_.pictures > 0 && edgeCounts_[i] >= options_.logoStableShare * video_.pictures;
        edgeCounts_[i] = 0;
    }
    // Seconds without pictures get empty entries so that the index equals the second: closing
    // second 5 with 3 entries grows the list to 5, then appends at index 5.
    if (videoSeconds_.size() < static_cast<size_t>(videoSecond_)) videoSeconds_.resize(videoSecond_);
    videoSeconds_.push_back(video_);
    video_ = VideoSecond{};
}

void EvidenceCollector::Add(const AudioBlock& audio) {
    if (audio.channels <= 0) throw std::invalid_argument("audio without channels");
    if (audio.sampleRate <= 0) throw std::invalid_argument("audio without a sample rate");
    if (audio.frames > 0 && !audio.pcm) throw std::invalid_argument("audio block without samples");

    if (audio.channels != channels_ || audio.sampleRate != sampleRate_) {
        // Must come before the new format is stored, as the open window is measured with the old
        // rate and channel count.
        CloseWindow();
        channels_ = audio.channels;
        sampleRate_ = audio.sampleRate;
        windowFrames_ = std::max<int64_t>(1, std::llround(options_.audioWindowSeconds * sampleRate_));
        // Frame indexes of the old rate mean nothing at the new one, so -1 makes the block's own
        // time set the position.
        nextFrame_ = -1;
    }
    const int64_t first = std::max<int64_t>(
        0, static_cast<int64_t>(std::llround(static_cast<double>(audio.start) * sampleRate_ / kHnsPerSecond)));
    // Small jitter of the block times is ignored; a gap starts a new window.
    if (nextFrame_ < 0 || std::llabs(first - nextFrame_) > windowFrames_) {
        CloseWindow();
        // At 48000 Hz and 0.02 s a window has 960 frames; a block up to 960 frames off simply
        // continues at nextFrame_, a larger jump in either direction restarts there.
        nextFrame_ = first;
        windowStart_ = first;
    }

    const int16_t* pcm = audio.pcm;
    size_t f = 0;
    while (f < audio.frames) {
        const int64_t second = nextFrame_ / sampleRate_;
        const int64_t toSecondEnd = (second + 1) * sampleRate_ - nextFrame_;
        // A chunk ends at the block's end, the window's end or the second's end, whichever is
        // first. For a window starting at frame 47500 of 48000 Hz, 500 frames go to second 0 and
        // the next 460 to second 1, still in the same window.
        const int64_t chunk = std::min<int64_t>({static_cast<int64_t>(audio.frames - f), windowFrames_ - windowFill_, toSecondEnd});
        const int16_t* p = pcm + f * channels_;
        const int64_t values = chunk * channels_;
        int64_t squares = 0;
        // One square is at most 2^30, which fits 32 bits; the sum needs 64.
        for (int64_t i = 0; i < values; ++i) squares += static_cast<int32_t>(p[i]) * p[i];
        const double normalised = static_cast<double>(squares) / (kFullScale * kFullScale);
        windowSquares_ += normalised;
        windowFill_ += chunk;
        // Seconds skipped by a gap stay at 0 values, which Finish takes as no audio.
        if (audioSeconds_.size() <= static_cast<size_t>(second)) audioSeconds_.resize(second + 1);
        audioSeconds_[second].sumSquares += normalised;
        audioSeconds_[second].values += values;
        nextFrame_ += chunk;
        f += static_cast<size_t>(chunk);
        if (windowFill_ >= windowFrames_) CloseWindow();
    }
    audioEnd_ = std::max(audioEnd_, nextFrame_ * kHnsPerSecond / sampleRate_);
}

void EvidenceCollector::CloseWindow() {
    if (windowFill_ > 0 && sampleRate_ > 0) {
        // Divided by frames times channels, so the level does not rise with the number of
        // channels. A window cut short by a gap, a format change or the end is judged on the
        // frames it has.
        const double meanSquare = windowSquares_ / (static_cast<double>(windowFill_) * channels_);
        const Hns start = windowStart_ * kHnsPerSecond / sampleRate_;
        const Hns end = (windowStart_ + windowFill_) * kHnsPerSecond / sampleRate_;
        if (PowerDb(meanSquare) < options_.quietDb) {
            // Quiet windows in a row extend one run; the first louder window files it.
            if (!inQuiet_) quiet_.start = start;
            quiet_.end = end;
            inQuiet_ = true;
        } else if (inQuiet_) {
            evidence_.quietRuns.push_back(quiet_);
            inQuiet_ = false;
        }
    }
    windowFill_ = 0;
    windowSquares_ = 0;
    windowStart_ = nextFrame_;
}

BreakEvidence EvidenceCollector::Finish() {
    // The last window goes first, since it may still extend the quiet run, or end and file it,
    // before the open run is pushed.
    CloseWindow();
    if (inQuiet_) evidence_.quietRuns.push_back(quiet_);
    if (inBlack_) evidence_.blackRuns.push_back(black_);
    if (videoSecond_ >= 0) CloseVideoSecond();

    BreakEvidence out = std::move(evidence_);
    // The longer stream sets the number of seconds.
    const size_t n = std::max(videoSeconds_.size(), audioSeconds_.size());
    out.seconds.assign(n, SecondFeatures{});
    for (size_t i = 0; i < videoSeconds_.size(); ++i) {
        const VideoSecond& v = videoSeconds_[i];
        SecondFeatures& s = out.seconds[i];
        s.pictures = v.pictures;
        s.blackPictures = v.blackPictures;
        s.cuts = v.cuts;
        s.barTop = v.bars[0];
        s.barBottom = v.bars[1];
        s.barLeft = v.bars[2];
        s.barRight = v.bars[3];
        s.stableEdges = v.stableEdges;
    }
    for (size_t i = 0; i < audioSeconds_.size(); ++i) {
        const AudioSecond& a = audioSeconds_[i];
        if (a.values == 0) continue;
        out.seconds[i].hasAudio = true;
        out.seconds[i].loudnessDb = PowerDb(a.sumSquares / static_cast<double>(a.values));
    }
    out.duration = std::max(videoEnd_, audioEnd_);

    // Replacing the whole object also returns the size to 0, so the next picture runs Layout again
    // and fills the logo points of the new evidence.
    const EvidenceOptions options = options_;
    *this = EvidenceCollector(options);
    return out;
}

// Reports the first setting that fails. Tests written as !(x > 0) also refuse NaN, for which every
// such comparison is false.
std::string EvidenceOptions::Check() const {
    auto share = [](double v) { return v >= 0.0 && v <= 1.0; };
    if (!(blackMeanLuma >= 0 && blackMeanLuma <= 255)) return "blackMeanLuma must lie in 0..255";
    if (blackPixelLuma < 0 || blackPixelLuma > 255) return "blackPixelLuma must lie in 0..255";
    if (!share(blackBrightShare)) return "blackBrightShare must lie in 0..1";
    if (barLuma < 0 || barLuma > 255) return "barLuma must lie in 0..255";
    if (!share(barBrightShare)) return "barBrightShare must lie in 0..1";
    // Up to one half, so that corner regions do not overlap.
    if (!(cornerWidthShare > 0 && cornerWidthShare <= 0.5)) return "cornerWidthShare must lie in (0, 0.5]";
    if (!(cornerHeightShare > 0 && cornerHeightShare <= 0.5)) return "cornerHeightShare must lie in (0, 0.5]";
    if (logoEdgeLuma < 1 || logoEdgeLuma > 510) return "logoEdgeLuma must lie in 1..510";
    // A share of 0 would make points stable that never showed an edge.
    if (!(logoStableShare > 0 && logoStableShare <= 1)) return "logoStableShare must lie in (0, 1]";
    if (!(cutChangeLuma > 0)) return "cutChangeLuma must be positive";
    if (!(audioWindowSeconds > 0 && audioWindowSeconds <= 1)) return "audioWindowSeconds must lie in (0, 1]";
    if (!(quietDb < 0)) return "quietDb must be below 0 dB full scale";
    return {};
}

}  // namespace vorn::analysis::breaks
