#include "analysis/shots/ShotFeed.h"

#include <utility>

namespace vorn::analysis {

namespace {

constexpr int kSamplesPerAxis = 4;

// Centres of blocks * kSamplesPerAxis equal parts of [0, size).
std::vector<int> SamplePositions(int size, int blocks) {
    const int parts = blocks * kSamplesPerAxis;
    std::vector<int> positions(parts);
    for (int i = 0; i < parts; ++i) {
        positions[i] = static_cast<int>((static_cast<int64_t>(2 * i + 1) * size) / (2 * parts));
    }
    return positions;
}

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
            out[by * blocksWide + bx] = static_cast<uint8_t>((sums[bx] + kCount / 2) / kCount);
        }
    }
}

}  // namespace

void ShotFeed::Layout(int width, int height) {
    width_ = width;
    height_ = height;
    lumaColumns_ = SamplePositions(width, PictureThumb::kLumaWidth);
    lumaRows_ = SamplePositions(height, PictureThumb::kLumaHeight);
    chromaColumns_ = SamplePositions((width + 1) / 2, PictureThumb::kChromaWidth);
    chromaRows_ = SamplePositions((height + 1) / 2, PictureThumb::kChromaHeight);
}

bool ShotFeed::Add(const Picture& picture) {
    if (!picture.y || !picture.u || !picture.v) return false;
    if (picture.width < PictureThumb::kLumaWidth || picture.height < PictureThumb::kLumaHeight) return false;
    if (picture.yStride < picture.width || picture.chromaStride < (picture.width + 1) / 2) return false;
    if (picture.stop < picture.start) return false;
    if (!features_.starts.empty() && picture.start < features_.starts.back()) return false;

    if (picture.width != width_ || picture.height != height_) Layout(picture.width, picture.height);
    PictureThumb thumb;
    static_assert(PictureThumb::kLumaWidth <= 64 && PictureThumb::kChromaWidth <= 64, "block sums on the stack");
    Reduce(picture.y, picture.yStride, lumaColumns_, lumaRows_, PictureThumb::kLumaWidth, thumb.y);
    Reduce(picture.u, picture.chromaStride, chromaColumns_, chromaRows_, PictureThumb::kChromaWidth, thumb.u);
    Reduce(picture.v, picture.chromaStride, chromaColumns_, chromaRows_, PictureThumb::kChromaWidth, thumb.v);
    features_.thumbs.push_back(thumb);
    features_.starts.push_back(picture.start);
    features_.lastStop = picture.stop;
    return true;
}

ShotFeatures ShotFeed::Take() {
    ShotFeatures taken = std::move(features_);
    features_ = ShotFeatures{};
    return taken;
}

}  // namespace vorn::analysis
