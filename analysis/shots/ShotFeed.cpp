/*
 * Shrinks every accepted picture to block means and holds these only in a sliding window, while
 * statistics, start times, candidates and key pictures build up until Take. Add passes control to
 * Advance, which waits until the picture rate can be measured, then has CutFinder test the window
 * in chunks, marks the pictures that candidates touch and samples key pictures from the stretches
 * between. window_ and inZone_ run in step and begin at picture base_, so a picture number needs
 * base_ subtracted before it indexes either. Take runs the last tests and empties the feed.
 */
#include "analysis/shots/ShotFeed.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <utility>

namespace vorn::analysis {

namespace {

constexpr int kSamplesPerAxis = 4;
// Pictures whose starts give the picture rate before anything is tested.
constexpr size_t kRatePictures = 16;
constexpr double kChunkSeconds = 20.0;

// Centres of blocks * kSamplesPerAxis equal parts of [0, size).
std::vector<int> SamplePositions(int size, int blocks) {
    const int parts = blocks * kSamplesPerAxis;
    std::vector<int> positions(parts);
    for (int i = 0; i < parts; ++i) {
        // For 1920 pixels and 32 blocks there are 128 parts of 15 pixels, so the first positions
        // are 7 and 22. The result stays below size, even where parts are narrower than a pixel
        // and positions repeat.
        positions[i] = static_cast<int>((static_cast<int64_t>(2 * i + 1) * size) / (2 * parts));
    }
    return positions;
}

// Averages 16 point samples per block, so the cost doesn't grow with the picture. columns and rows
// must hold kSamplesPerAxis entries per block, and blocksWide may not exceed the 64 sums.
template <size_t N>
void Reduce(const uint8_t* plane, int stride, const std::vector<int>& columns, const std::vector<int>& rows,
            int blocksWide, std::array<uint8_t, N>& out) {
    const int blocksHigh = static_cast<int>(N) / blocksWide;
    for (int by = 0; by < blocksHigh; ++by) {
        int sums[64] = {};
        for (int r = 0; r < kSamplesPerAxis; ++r) {
            const uint8_t* line = plane + static_cast<ptrdiff_t>(rows[by * kSamplesPerAxis + r]) * stride;
            for (int bx = 0; bx < blocksWide; ++bx) {
                const int* c = &columns[bx * kSamplesPerAxis];
                sums[bx] += line[c[0]] + line[c[1]] + line[c[2]] + line[c[3]];
            }
        }
        constexpr int kCount = kSamplesPerAxis * kSamplesPerAxis;
        for (int bx = 0; bx < blocksWide; ++bx) {
            // Adding half the count rounds to nearest; the largest sum, 4080, still gives 255.
            out[by * blocksWide + bx] = static_cast<uint8_t>((sums[bx] + kCount / 2) / kCount);
        }
    }
}

// Picture duration: the median step of the start times.
double FrameSeconds(const std::deque<Hns>& starts, Hns lastStop) {
    const size_t n = std::min(starts.size(), kRatePictures);
    if (n >= 2) {
        std::vector<double> steps;
        for (size_t i = 1; i < n; ++i) steps.push_back(ToSeconds(starts[i] - starts[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        // A median of zero, from repeated start times, would break the divisions by the duration,
        // so it falls through to 0.04.
        if (steps[steps.size() / 2] > 0) return steps[steps.size() / 2];
    } else if (n == 1 && lastStop > starts[0]) {
        return ToSeconds(lastStop - starts[0]);
    }
    return 0.04;
}

template <typename T>
size_t BytesOf(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// Elements, their blocks' spare room and the map of blocks (512-byte blocks
// or one element, as the usual library makes them).
template <typename T>
size_t BytesOf(const std::deque<T>& d) {
    const size_t perBlock = sizeof(T) < 512 ? 512 / sizeof(T) : 1;
    const size_t blocks = d.size() / perBlock + 2;
    return blocks * (perBlock * sizeof(T) + sizeof(void*)) + sizeof(d);
}

}  // namespace

ShotFeed::ShotFeed(const ShotOptions& options) : options_(options) {
    const std::string problem = CheckShotOptions(options);
    if (!problem.empty()) throw std::invalid_argument(problem);
}

void ShotFeed::Layout(int width, int height) {
    width_ = width;
    height_ = height;
    lumaColumns_ = SamplePositions(width, PictureThumb::kLumaWidth);
    lumaRows_ = SamplePositions(height, PictureThumb::kLumaHeight);
    chromaColumns_ = SamplePositions((width + 1) / 2, PictureThumb::kChromaWidth);
    chromaRows_ = SamplePositions((height + 1) / 2, PictureThumb::kChromaHeight);
}

bool ShotFeed::Add(const Picture& picture) {
    // All checks come before any member changes, so a refused picture leaves the feed as it was.
    // Equal start times are accepted, earlier ones are not.
    if (!picture.y || !picture.u || !picture.v) return false;
    if (picture.width < PictureThumb::kLumaWidth || picture.height < PictureThumb::kLumaHeight) return false;
    if (picture.yStride < picture.width || picture.chromaStride < (picture.width + 1) / 2) return false;
    if (picture.stop < picture.start) return false;
    if (!starts_.empty() && picture.start < starts_.back()) return false;

    if (picture.width != width_ || picture.height != height_) Layout(picture.width, picture.height);
    PictureThumb thumb;
    static_assert(PictureThumb::kLumaWidth <= 64 && PictureThumb::kChromaWidth <= 64, "block sums on the stack");
    Reduce(picture.y, picture.yStride, lumaColumns_, lumaRows_, PictureThumb::kLumaWidth, thumb.y);
    Reduce(picture.u, picture.chromaStride, chromaColumns_, chromaRows_, PictureThumb::kChromaWidth, thumb.u);
    Reduce(picture.v, picture.chromaStride, chromaColumns_, chromaRows_, PictureThumb::kChromaWidth, thumb.v);
    window_.push_back(thumb);
    inZone_.push_back(0);
    stats_.push_back(CutFinder::StatsOf(thumb));
    starts_.push_back(picture.start);
    lastStop_ = picture.stop;
    Advance(false);
    return true;
}

const PictureThumb* ShotFeed::Thumb(size_t index) const {
    // Null for a picture already dropped or not yet added. Don't keep the pointer past the next
    // Add, which may erase the picture.
    return index >= base_ && index - base_ < window_.size() ? &window_[index - base_] : nullptr;
}

void ShotFeed::Advance(bool atEnd) {
    const size_t total = Count();
    if (!finder_) {
        // At the end even a single picture has to do for the rate; with none, no finder is made.
        if (total == 0 || (!atEnd && total < kRatePictures)) return;
        frameSeconds_ = FrameSeconds(starts_, lastStop_);
        finder_.emplace(options_, frameSeconds_);
        // At 0.04 s a picture this is 500 pictures, or four times the reach if that is more.
        chunk_ = std::max(4 * finder_->Reach(), size_t(std::lround(kChunkSeconds / frameSeconds_)));
    }
    const size_t reach = finder_->Reach();
    // Tests stop a reach short of the newest picture, so that they can read ahead. With a reach of
    // 30 and a chunk of 500, the first run comes at picture 530.
    const size_t until = atEnd ? total : (total > reach ? total - reach : 0);
    if (!atEnd && until < tested_ + chunk_) return;

    const size_t found = candidates_.size();
    finder_->Find(window_, base_, tested_ - base_, until - base_, candidates_);
    for (size_t k = found; k < candidates_.size(); ++k) {
        const CutCandidate& c = candidates_[k];
        // Zone ends are inclusive. The clamps keep the marks inside the pictures still in the
        // window.
        for (size_t i = std::max(c.zoneStart, base_); i <= c.zoneEnd && i < total; ++i) inZone_[i - base_] = 1;
        if (c.frame >= base_ && c.frame < total) inZone_[c.frame - base_] = 1;
    }
    tested_ = until;

    // Later candidates touch no picture more than a dissolve's half width
    // before their test, and a fade's ramp reads its dark run ahead.
    size_t sampleUntil = total;
    if (!atEnd) {
        const size_t lag = std::max(reach, finder_->MaxGradual() + 1);
        sampleUntil = tested_ > lag ? tested_ - lag : 0;
    }
    for (size_t i = sampled_; i < sampleUntil; ++i) Sample(i);
    sampled_ = std::max(sampled_, sampleUntil);
    if (atEnd) ClosePiece();

    // The next tests read up to a reach back and unsampled pictures still need their thumbs, so
    // the earlier of the two bounds decides what may go.
    const size_t keep = std::min(sampled_, tested_ > reach ? tested_ - reach : 0);
    if (keep > base_) {
        window_.erase(window_.begin(), window_.begin() + long(keep - base_));
        inZone_.erase(inZone_.begin(), inZone_.begin() + long(keep - base_));
        base_ = keep;
    }
}

// Follows the mean luma from index towards a dark run on either side, for at most MaxGradual
// steps. With fadeRampLevels at 2, means of 60, 40 and a dark 15 put the first two in the ramp. A
// dark picture itself is not counted, while the first picture after a dark run counts however
// small its rise.
bool ShotFeed::InFadeRamp(size_t index) const {
    const std::deque<PictureStats>& s = stats_;
    const size_t limit = finder_->MaxGradual();
    const double ramp = options_.fadeRampLevels;
    auto dark = [&](size_t i) { return CutFinder::IsDark(s[i], options_); };
    // darkening towards a dark run ahead
    size_t k = index;
    while (k + 1 < s.size() && !dark(k) && k - index < limit && s[k].MeanY() > s[k + 1].MeanY() + ramp) ++k;
    if (k > index && dark(k)) return true;
    // brightening after a dark run behind
    k = index;
    while (k > 0 && !dark(k - 1) && index - k < limit && s[k].MeanY() > s[k - 1].MeanY() + ramp) --k;
    return k > 0 && !dark(index) && dark(k - 1);
}

// Must be called for consecutive pictures in order, as a marked or ramp picture ends the open
// piece.
void ShotFeed::Sample(size_t index) {
    if (inZone_[index - base_] || InFadeRamp(index)) {
        ClosePiece();
        return;
    }
    if (!pieceOpen_) {
        pieceOpen_ = true;
        pieceStart_ = index;
        stride_ = 1;
        samples_.clear();
    }
    if ((index - pieceStart_) % stride_ != 0) return;
    samples_.push_back(CutFinder::KeyOf(window_[index - base_], index, index > base_ ? &window_[index - base_ - 1] : nullptr));
    // Thins a long piece evenly without knowing its length. With keyFrames 3, offsets 0 to 5 fill
    // the buffer, 0, 2 and 4 stay and the stride becomes 2, so 6 comes next. The even limit keeps
    // later offsets on the new stride.
    const size_t most = 2 * size_t(options_.keyFrames);
    if (samples_.size() >= most) {
        size_t kept = 0;
        for (size_t i = 0; i < samples_.size(); i += 2) samples_[kept++] = samples_[i];
        samples_.resize(kept);
        stride_ *= 2;
    }
}

void ShotFeed::ClosePiece() {
    if (!pieceOpen_) return;
    pieceOpen_ = false;
    const size_t m = samples_.size(), k = size_t(options_.keyFrames);
    if (m <= k) {
        keys_.insert(keys_.end(), samples_.begin(), samples_.end());
    } else {
        for (size_t j = 0; j < k; ++j) {
            // Takes the middles of k equal spans, away from the piece's ends: 5 samples and 3 keys
            // give samples 1, 2 and 3. As m exceeds k, no sample is picked twice.
            keys_.push_back(samples_[size_t(std::lround((m - 1) * (j + 0.5) / double(k)))]);
        }
    }
    samples_.clear();
}

// Finishes a copy, so this feed can go on taking pictures; the price is copying everything
// retained.
ShotFeatures ShotFeed::Features() const {
    ShotFeed rest(*this);
    return rest.Take();
}

ShotFeatures ShotFeed::Take() {
    // Must come first: it tests and samples the tail and closes the last piece, which completes
    // the candidates and keys gathered below.
    Advance(true);
    ShotFeatures taken;
    taken.stats.assign(stats_.begin(), stats_.end());
    taken.starts.assign(starts_.begin(), starts_.end());
    taken.lastStop = lastStop_;
    taken.frameSeconds = frameSeconds_;
    taken.candidates = std::move(candidates_);
    taken.keys.assign(keys_.begin(), keys_.end());
    *this = ShotFeed(options_);
    return taken;
}

size_t ShotFeed::RetainedBytes() const {
    // Vectors count by capacity, deques by an estimate of their blocks, so the total is
    // approximate.
    return sizeof(*this) + BytesOf(stats_) + BytesOf(starts_) + BytesOf(candidates_) + BytesOf(keys_) + BytesOf(window_) + BytesOf(inZone_) + BytesOf(samples_) +
           BytesOf(lumaColumns_) + BytesOf(lumaRows_) + BytesOf(chromaColumns_) + BytesOf(chromaRows_);
}

}  // namespace vorn::analysis
