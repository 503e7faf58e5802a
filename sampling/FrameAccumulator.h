// Pixel-by-pixel luminance sums over a series of frames of one size.
#ifndef VORN_SAMPLING_FRAMEACCUMULATOR_H
#define VORN_SAMPLING_FRAMEACCUMULATOR_H

#include <cstdint>

namespace VornMultiZodivEruverter {

// Order of use: Init once per plane size; per accumulation Reset, AddFrame
// one or more times, Finish; only then are Sums() and MeanLuminance() read.
// Frames are added into 16-bit partial sums (unsigned saturating), which are
// folded into the 32-bit sums every 64 frames and by Finish.
class CFrameAccumulator {
public:
    CFrameAccumulator();
    ~CFrameAccumulator();
    CFrameAccumulator(const CFrameAccumulator&) = delete;
    CFrameAccumulator& operator=(const CFrameAccumulator&) = delete;

    // Sizes the sums for width x height planes. The current size only resets.
    // false for a negative size, a byte count beyond 32 bits or a failed
    // allocation; the accumulator is then unsized and has no blocks.
    bool Init(int32_t width, int32_t height);
    // Zeroes the sums, the counts, the means, `complete` and the times;
    // nothing without blocks.
    void Reset();
    // Adds one plane of PixelCount() bytes. Without blocks or with a null
    // plane it writes the trace line "******* 1 ******** \n" and adds nothing.
    // Frames beyond 8,421,504 (where a sum of 255s would pass 2^31 - 1) are
    // not added, so that the sums stay exact for the frames they hold.
    void AddFrame(const uint8_t* plane);
    // Folds the partial sums and sets MeanLuminance(); nothing without blocks.
    void Finish();
    // Frees both blocks and unsizes the accumulator.
    void Free();

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t PixelCount() const { return m_pixelCount; }
    int32_t FrameCount() const { return m_frameCount; }
    int32_t PartialCount() const { return m_partialCount; }
    bool HasSums() const { return m_sums != nullptr; }
    // PixelCount() running sums, row after row; null without blocks. Complete
    // after Finish (or after every 64th frame).
    const int32_t* Sums() const { return m_sums; }
    const uint16_t* PartialSums() const { return m_partialSums; }
    double MeanLuminance() const { return m_meanLuminance; }
    double FirstFrameLuminance() const { return m_firstFrameLuminance; }

    // Set by owners: the span and state of a closed accumulation.
    uint8_t complete;
    int64_t startTime;  // 100-ns units
    int64_t stopTime;

private:
    void FoldPartialSums();

    int32_t m_width;
    int32_t m_height;
    int32_t m_pixelCount;
    int32_t m_frameCount;
    int32_t* m_sumsBlock;
    int32_t* m_sums;  // first 16-byte boundary inside m_sumsBlock
    uint16_t* m_partialBlock;
    uint16_t* m_partialSums;
    double m_meanLuminance;
    double m_firstFrameLuminance;
    int32_t m_partialCount;
};

}  // namespace VornMultiZodivEruverter

#endif
