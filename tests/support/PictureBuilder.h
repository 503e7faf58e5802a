// Synthetic YV12 pictures (the Y plane, then V, then U, no row padding) and
// sequences of them for a FakeSource, with the 112-byte VIDEOINFOHEADER2
// format a host's video source reports.
#ifndef VORN_TESTS_PICTUREBUILDER_H
#define VORN_TESTS_PICTUREBUILDER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/FakeSource.h"

namespace VornTest {

// Luminance of video black; chroma planes are neutral (128).
constexpr uint8_t kBlack = 16;

enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };

class YV12Picture {
public:
    YV12Picture(int32_t width, int32_t height, uint8_t luma = kBlack);

    YV12Picture& Fill(uint8_t luma);
    // Rows [top, top + rows) and columns [left, left + columns) set to `luma`.
    YV12Picture& Rectangle(int32_t top, int32_t left, int32_t rows, int32_t columns, uint8_t luma);
    // Black bars of `rows` lines at the top and at the bottom.
    YV12Picture& Letterbox(int32_t rows, uint8_t luma = kBlack);
    // Black bars of `columns` at the left and at the right.
    YV12Picture& Pillarbox(int32_t columns, uint8_t luma = kBlack);
    // A static overlay: a bright square of `size` pixels with a dark core,
    // 24 pixels in from the corner (inside the tools' 16-pixel border).
    YV12Picture& Logo(Corner corner, int32_t size, uint8_t luma = 235);
    // Adds uniform noise in [-amplitude, amplitude] to every luma pixel.
    YV12Picture& Noise(int32_t amplitude, uint32_t seed);
    // Luma moved towards black: black + (luma - black) * factor.
    YV12Picture& Dim(double factor);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t LumaSize() const { return m_width * m_height; }
    uint8_t* Luma() { return m_bytes.data(); }
    const uint8_t* Luma() const { return m_bytes.data(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint8_t> m_bytes;
};

// The video stream format of width x height YV12 pictures.
std::vector<uint8_t> VideoFormat(int32_t width, int32_t height, int64_t frameHns = 400000);

// A run of pictures, one every `frameHns` (25 per second by default), from
// time 0 relative to the seek position.
class VideoBuilder {
public:
    VideoBuilder(int32_t width, int32_t height, int64_t frameHns = 400000);

    // `count` copies of one picture; successive shots meet in hard cuts.
    VideoBuilder& Steady(const YV12Picture& picture, int count);
    // Uniform pictures whose luma goes linearly from `from` to `to`.
    VideoBuilder& Ramp(double from, double to, int count);
    // `picture` dimmed step by step: the last of `count` pictures is black.
    VideoBuilder& FadeToBlack(const YV12Picture& picture, int count);
    // From black up: the last of `count` pictures is `picture` itself.
    VideoBuilder& FadeFromBlack(const YV12Picture& picture, int count);
    // `picture` with fresh noise of `amplitude` in every one of `count` pictures.
    VideoBuilder& Noisy(const YV12Picture& picture, int count, int32_t amplitude, uint32_t seed = 1);
    // A picture that delivers only `length` bytes (0: no data at all).
    VideoBuilder& Truncated(const YV12Picture& picture, int32_t length);

    int PictureCount() const { return static_cast<int>(m_sequence.size()); }
    int64_t FrameHns() const { return m_frameHns; }
    int64_t DurationHns() const { return m_frameHns * PictureCount(); }
    YV12Picture Blank() const { return YV12Picture(m_width, m_height); }

    // Sets the source's format and adds every picture as a sample.
    void AddTo(FakeSource& source) const;

private:
    struct Item {
        size_t picture;
    };
    VideoBuilder& Add(const YV12Picture& picture);

    int32_t m_width;
    int32_t m_height;
    int64_t m_frameHns;
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> m_pictures;
    std::vector<Item> m_sequence;
};

}  // namespace VornTest

#endif
