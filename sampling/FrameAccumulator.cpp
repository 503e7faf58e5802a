/*
 * Builds per-pixel luminance sums over many frames in two stages. AddFrame adds bytes to narrow
 * 16-bit sums, which FoldPartialSums moves into the 32-bit sums before they can saturate, and
 * Finish folds the remainder and derives the mean. Init allocates both arrays with slack for
 * alignment, and Reset clears them for the next series without reallocating.
 */
#include "sampling/FrameAccumulator.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

#include "dsp/AddSaturating.h"
#include "dsp/SumBytes.h"
#include "platform/Trace.h"

namespace VornMultiZodivEruverter {
namespace {

// Slack entries of each block, so that the working array can start on a
// 16-byte boundary inside it.
constexpr int64_t kSlack = 32;
// Frames held in the partial sums before they are folded: 64 x 255 fits 16 bits.
constexpr int32_t kPartialFrames = 64;
// Frames whose sum of 255s still fits a 32-bit signed per-pixel sum.
constexpr int32_t kMaxFrames = std::numeric_limits<int32_t>::max() / 255;

template <class T>
T* AlignTo16(T* block) {
    // Rounds up to a multiple of 16: an address ending in 0x08 moves to 0x10, and one ending in
    // 0x10 stays. The result must not be passed to delete[], which needs the original block
    // pointer.
    const auto address = reinterpret_cast<uintptr_t>(block);
    return reinterpret_cast<T*>((address + 15) & ~static_cast<uintptr_t>(15));
}

// Entries of `entrySize` bytes for `pixels` pixels plus slack; 0 when the
// byte count would not fit 32 bits.
size_t BlockEntries(int64_t pixels, int64_t entrySize) {
    const int64_t entries = pixels + kSlack;
    // The slack keeps a valid count at 32 or more, even for an empty picture, so 0 can only mean
    // failure.
    if (entries * entrySize > int64_t{std::numeric_limits<uint32_t>::max()}) return 0;
    return static_cast<size_t>(entries);
}

}  // namespace

CFrameAccumulator::CFrameAccumulator()
    : complete(0),
      startTime(0),
      stopTime(0),
      m_width(0),
      m_height(0),
      m_pixelCount(0),
      m_frameCount(0),
      m_sumsBlock(nullptr),
      m_sums(nullptr),
      m_partialBlock(nullptr),
      m_partialSums(nullptr),
      m_meanLuminance(0.0),
      m_firstFrameLuminance(0.0),
      m_partialCount(0) {}

CFrameAccumulator::~CFrameAccumulator() { Free(); }

void CFrameAccumulator::Free() {
    delete[] m_sumsBlock;
    delete[] m_partialBlock;
    // Nulling the pointers lets HasSums, AddFrame and a second Free see that no blocks are held.
    m_sumsBlock = m_sums = nullptr;
    m_partialBlock = m_partialSums = nullptr;
    m_width = m_height = m_pixelCount = m_frameCount = 0;
    m_firstFrameLuminance = 0.0;
}

bool CFrameAccumulator::Init(int32_t width, int32_t height) {
    if (m_sums && width == m_width && height == m_height) {
        Reset();
        return true;
    }
    Free();
    if (width < 0 || height < 0) return false;

    const int64_t pixels = int64_t{width} * height;
    if (pixels > std::numeric_limits<int32_t>::max()) return false;
    const size_t sumEntries = BlockEntries(pixels, sizeof(int32_t));
    const size_t partialEntries = BlockEntries(pixels, sizeof(uint16_t));
    // The 32-bit sums set the tighter limit: 4 x (pixels + 32) must stay within 4,294,967,295, so
    // at most 1,073,741,791 pixels are accepted.
    if (sumEntries == 0 || partialEntries == 0) return false;
    m_sumsBlock = new (std::nothrow) int32_t[sumEntries];
    if (!m_sumsBlock) return false;
    m_partialBlock = new (std::nothrow) uint16_t[partialEntries];
    if (!m_partialBlock) {
        Free();
        return false;
    }
    m_sums = AlignTo16(m_sumsBlock);
    m_partialSums = AlignTo16(m_partialBlock);
    m_width = width;
    m_height = height;
    m_pixelCount = static_cast<int32_t>(pixels);
    // The new arrays are uninitialized, and Reset needs m_sums and m_pixelCount already set to
    // clear them.
    Reset();
    return true;
}

void CFrameAccumulator::Reset() {
    if (!m_sums) return;
    std::memset(m_sums, 0, static_cast<size_t>(m_pixelCount) * sizeof(int32_t));
    std::memset(m_partialSums, 0, static_cast<size_t>(m_pixelCount) * sizeof(uint16_t));
    m_frameCount = 0;
    m_partialCount = 0;
    m_meanLuminance = 0.0;
    m_firstFrameLuminance = 0.0;
    complete = 0;
    startTime = 0;
    stopTime = 0;
}

void CFrameAccumulator::FoldPartialSums() {
    for (int32_t i = 0; i < m_pixelCount; ++i) m_sums[i] += m_partialSums[i];
    // Zeroing after the transfer keeps a later fold from counting the same frames twice.
    std::memset(m_partialSums, 0, static_cast<size_t>(m_pixelCount) * sizeof(uint16_t));
    m_partialCount = 0;
}

void CFrameAccumulator::AddFrame(const uint8_t* plane) {
    if (!m_sums || !plane) {
        VornPlatform::Trace("******* 1 ******** \n");
        return;
    }
    if (m_frameCount >= kMaxFrames) return;
    AddSaturating(m_partialSums, plane, m_pixelCount);
    ++m_frameCount;
    // 64 frames of 255 reach 16,320, well under 65,535, so the saturating addition never clips.
    if (++m_partialCount >= kPartialFrames) FoldPartialSums();
    if (m_frameCount == 1 && m_pixelCount > 0) {
        // Taken from the plane itself, so this value is available before Finish.
        m_firstFrameLuminance =
            static_cast<double>(SumBytesWide(plane, m_pixelCount)) / static_cast<double>(m_pixelCount);
    }
}

void CFrameAccumulator::Finish() {
    if (!m_sums) return;
    // Frames since the last fold are still missing from m_sums. A repeated Finish adds only zeros
    // and gives the same mean.
    FoldPartialSums();
    int64_t total = 0;
    for (int32_t i = 0; i < m_pixelCount; ++i) total += m_sums[i];
    const int64_t samples = int64_t{m_pixelCount} * m_frameCount;
    // Two frames of two pixels, 10 and 20 then 30 and 40, total 100 over 4 samples, a mean of 25.
    // Without frames or pixels the mean is 0.0.
    m_meanLuminance = samples >= 1 ? static_cast<double>(total) / static_cast<double>(samples) : 0.0;
}

}  // namespace VornMultiZodivEruverter
