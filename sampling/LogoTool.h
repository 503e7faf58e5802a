// The edges of a static overlay (a broadcaster's logo) in one corner of an
// accumulation, and how many of them another accumulation shows.
#ifndef VORN_SAMPLING_LOGOTOOL_H
#define VORN_SAMPLING_LOGOTOOL_H

#include <cstdint>

#include "VornError.h"

namespace VornMultiZodivEruverter {

class CFrameAccumulator;

struct LogoEdgePoint {
    int32_t pixel;     // row * width + column
    int32_t polarity;  // +1 brighter to the right, -1 darker
};

class CLogoTool {
public:
    CLogoTool();
    ~CLogoTool();
    CLogoTool(const CLogoTool&) = delete;
    CLogoTool& operator=(const CLogoTool&) = delete;

    // Keeps the horizontal edges of the quadrant (inside a 16-pixel border)
    // with the most of them. Returns null, or an error of
    // "CLogoTool::Extract" / "CLogoTool::ExtractLogo"; after an error the
    // tool holds no edges.
    IZulError* Extract(const CFrameAccumulator* accumulator);
    // Share 0..1 of the stored edge points that `accumulator` shows with the
    // stored polarity; 0.0 without edges or sums.
    double Match(const CFrameAccumulator* accumulator) const;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t EdgeCount() const { return m_edgeCount; }
    const LogoEdgePoint* Edges() const { return m_edges; }

private:
    IZulError* ExtractLogo(const int32_t* sums, int32_t frameCount, int32_t top, int32_t left, int32_t rows,
                           int32_t columns);
    void FreeEdges();

    int32_t m_width;
    int32_t m_height;
    int32_t m_edgeCount;
    LogoEdgePoint* m_edges;
    int32_t m_kernelOffsets[6];
    int32_t m_kernelWeights[6];
};

}  // namespace VornMultiZodivEruverter

#endif
