/*
 * Draws test pictures in one byte buffer per picture and strings them into timed samples. The
 * drawing methods change only the luma plane, clip or clamp their results, and return the picture
 * so that calls chain. VideoBuilder keeps distinct pictures apart from the playing order, which
 * holds indexes into them, so a long still shot costs one buffer. AddTo finally copies the
 * pictures into the source and turns each position in the order into a start and end time.
 */
#include "tests/support/PictureBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace VornTest {
namespace {

constexpr uint8_t kNeutralChroma = 128;
// Distance of a logo from its corner, inside the tools' 16-pixel border.
constexpr int32_t kLogoInset = 24;

// Clamping comes before the narrowing cast, which would otherwise wrap: 260 becomes 255, not 4.
// Halves round up, so 125.5 gives 126.
uint8_t ClampLuma(double value) {
    return static_cast<uint8_t>(std::lround(std::min(255.0, std::max(0.0, value))));
}

}  // namespace

// The buffer holds the luma plane and two chroma planes of a quarter its size: 720 x 576 takes
// 414720 + 2 * 103680 = 622080 bytes. All of it starts as neutral chroma, then Fill overwrites the
// luma part.
YV12Picture::YV12Picture(int32_t width, int32_t height, uint8_t luma)
    : m_width(width),
      m_height(height),
      m_bytes(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(width / 2) * (height / 2), kNeutralChroma) {
    Fill(luma);
}

YV12Picture& YV12Picture::Fill(uint8_t luma) {
    std::fill(m_bytes.begin(), m_bytes.begin() + LumaSize(), luma);
    return *this;
}

// Parts outside the picture are clipped, so callers may pass negative origins: top -2 with 5 rows
// paints rows 0 to 2.
YV12Picture& YV12Picture::Rectangle(int32_t top, int32_t left, int32_t rows, int32_t columns, uint8_t luma) {
    const int32_t rowEnd = std::min(m_height, top + rows);
    const int32_t columnEnd = std::min(m_width, left + columns);
    for (int32_t r = std::max(0, top); r < rowEnd; ++r) {
        for (int32_t c = std::max(0, left); c < columnEnd; ++c) m_bytes[static_cast<size_t>(r) * m_width + c] = luma;
    }
    return *this;
}

YV12Picture& YV12Picture::Letterbox(int32_t rows, uint8_t luma) {
    Rectangle(0, 0, rows, m_width, luma);
    return Rectangle(m_height - rows, 0, rows, m_width, luma);
}

YV12Picture& YV12Picture::Pillarbox(int32_t columns, uint8_t luma) {
    Rectangle(0, 0, m_height, columns, luma);
    return Rectangle(0, m_width - columns, m_height, columns, luma);
}

// In a picture 720 wide, a logo of 48 at the right starts at column 720 - 24 - 48 = 648. Its core
// is inset by 48 / 3 = 16 on each side, leaving a dark square of 16.
YV12Picture& YV12Picture::Logo(Corner corner, int32_t size, uint8_t luma) {
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    const int32_t top = bottom ? m_height - kLogoInset - size : kLogoInset;
    const int32_t left = right ? m_width - kLogoInset - size : kLogoInset;
    Rectangle(top, left, size, size, luma);
    const int32_t core = size / 3;
    return Rectangle(top + core, left + core, size - 2 * core, size - 2 * core, kBlack);
}

// Takes the generator's raw output modulo the span, because the standard fixes the mt19937
// sequence but not that of its distributions; a seed thus gives the same picture with every
// library. Amplitude 3 gives span 7 and offsets -3 to 3. The amplitude must not be negative.
YV12Picture& YV12Picture::Noise(int32_t amplitude, uint32_t seed) {
    std::mt19937 random(seed);
    const auto span = static_cast<uint32_t>(2 * amplitude + 1);
    for (int32_t i = 0; i < LumaSize(); ++i) {
        const int32_t offset = static_cast<int32_t>(random() % span) - amplitude;
        m_bytes[static_cast<size_t>(i)] = ClampLuma(static_cast<double>(m_bytes[static_cast<size_t>(i)]) + offset);
    }
    return *this;
}

// Factor 1 keeps the picture and 0 makes it uniformly black; 235 at 0.5 becomes 16 + 109.5,
// rounded to 126. Luma below 16 rises towards black.
YV12Picture& YV12Picture::Dim(double factor) {
    for (int32_t i = 0; i < LumaSize(); ++i) {
        uint8_t& luma = m_bytes[static_cast<size_t>(i)];
        luma = ClampLuma(kBlack + (static_cast<double>(luma) - kBlack) * factor);
    }
    return *this;
}

std::vector<uint8_t> VideoFormat(int32_t width, int32_t height, int64_t frameHns) {
    VornCom::VIDEOINFOHEADER2 format;
    std::memset(&format, 0, sizeof format);
    format.source = {0, 0, width, height};
    format.target = format.source;
    format.avgTimePerFrame = frameHns;
    format.pictAspectRatioX = 4;
    format.pictAspectRatioY = 3;
    format.bmiHeader.size = sizeof format.bmiHeader;
    format.bmiHeader.width = width;
    format.bmiHeader.height = height;
    format.bmiHeader.planes = 1;
    format.bmiHeader.bitCount = 12;
    format.bmiHeader.compression = VornCom::kFourccYV12;
    // Multiplied in 64 bits so that large dimensions don't overflow before the division.
    format.bmiHeader.sizeImage = static_cast<uint32_t>(static_cast<int64_t>(width) * height * 3 / 2);
    std::vector<uint8_t> bytes(sizeof format);
    std::memcpy(bytes.data(), &format, sizeof format);
    return bytes;
}

VideoBuilder::VideoBuilder(int32_t width, int32_t height, int64_t frameHns)
    : m_width(width), m_height(height), m_frameHns(frameHns) {}

VideoBuilder& VideoBuilder::Add(const YV12Picture& picture) {
    m_pictures.push_back(std::make_shared<const std::vector<uint8_t>>(picture.Bytes()));
    m_sequence.push_back({m_pictures.size() - 1});
    return *this;
}

// Stores the picture once and repeats its index; the early return avoids keeping a picture that
// nothing plays.
VideoBuilder& VideoBuilder::Steady(const YV12Picture& picture, int count) {
    if (count <= 0) return *this;
    m_pictures.push_back(std::make_shared<const std::vector<uint8_t>>(picture.Bytes()));
    for (int i = 0; i < count; ++i) m_sequence.push_back({m_pictures.size() - 1});
    return *this;
}

VideoBuilder& VideoBuilder::Ramp(double from, double to, int count) {
    for (int i = 0; i < count; ++i) {
        // Both ends are included: 16 to 236 in 5 pictures gives 16, 71, 126, 181, 236. A single
        // picture takes the start value, which avoids dividing by zero.
        const double luma = count > 1 ? from + (to - from) * i / (count - 1) : from;
        Add(YV12Picture(m_width, m_height, ClampLuma(luma)));
    }
    return *this;
}

VideoBuilder& VideoBuilder::FadeToBlack(const YV12Picture& picture, int count) {
    // Dim works in place, so each step starts from a new copy; otherwise the factors would
    // multiply. Four pictures use 0.75, 0.5, 0.25 and 0.
    for (int i = 0; i < count; ++i) Add(YV12Picture(picture).Dim(1.0 - static_cast<double>(i + 1) / count));
    return *this;
}

VideoBuilder& VideoBuilder::FadeFromBlack(const YV12Picture& picture, int count) {
    for (int i = 0; i < count; ++i) Add(YV12Picture(picture).Dim(static_cast<double>(i + 1) / count));
    return *this;
}

VideoBuilder& VideoBuilder::Noisy(const YV12Picture& picture, int count, int32_t amplitude, uint32_t seed) {
    // The seed advances with each picture, so the noise differs between neighbours yet repeats
    // from run to run.
    for (int i = 0; i < count; ++i) Add(YV12Picture(picture).Noise(amplitude, seed + static_cast<uint32_t>(i)));
    return *this;
}

VideoBuilder& VideoBuilder::Truncated(const YV12Picture& picture, int32_t length) {
    // Only the delivered bytes are stored, so that a read past them is caught.
    const auto& bytes = picture.Bytes();
    // A negative length counts as 0, and one beyond the picture delivers the whole picture.
    const size_t kept = std::min(bytes.size(), static_cast<size_t>(std::max(0, length)));
    m_pictures.push_back(std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.begin() + kept));
    m_sequence.push_back({m_pictures.size() - 1});
    return *this;
}

void VideoBuilder::AddTo(FakeSource& source) const {
    const std::vector<uint8_t> format = VideoFormat(m_width, m_height, m_frameHns);
    source.SetFormat(format.data(), format.size());
    std::vector<const uint8_t*> stored;
    stored.reserve(m_pictures.size());
    // The source gets its own copy of each distinct picture, so the samples don't depend on this
    // builder's lifetime. Repeated pictures share one address.
    for (const auto& picture : m_pictures) stored.push_back(source.Store(*picture));
    for (size_t k = 0; k < m_sequence.size(); ++k) {
        const size_t picture = m_sequence[k].picture;
        SampleSpec piece;
        // Times follow from the position alone, so samples meet without gaps: at 400000 per frame,
        // picture 3 runs from 1200000 to 1600000.
        piece.start = static_cast<int64_t>(k) * m_frameHns;
        piece.end = piece.start + m_frameHns;
        piece.length = static_cast<int32_t>(m_pictures[picture]->size());
        piece.data = piece.length > 0 ? stored[picture] : nullptr;
        source.AddSample(piece);
    }
}

}  // namespace VornTest
