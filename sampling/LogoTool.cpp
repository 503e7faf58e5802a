/*
 * Finds the static vertical edges in one quadrant of an accumulated picture and measures how many
 * of them another accumulation shows. Extract counts edges in four quadrants and hands the richest
 * to ExtractLogo, which stores each edge's pixel index and direction along with a kernel for the
 * current width. Match then applies that kernel at the stored points, so its result depends on the
 * last Extract.
 */
#include "sampling/LogoTool.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#include "sampling/FrameAccumulator.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

// The quadrants leave this many pixels round the picture.
constexpr int32_t kBorder = 16;

// In 64 bits: a long accumulation's weighted sums pass 2^31.
struct EdgeResponse {
    int64_t left;   // weighted column sum left of the pixel
    int64_t right;  // and right of it
};

// Weights the columns beside the pixel 1, 2, 1. The caller must keep r and c at least one pixel
// inside the picture, which the border of 16 ensures.
EdgeResponse Response(const int32_t* sums, int32_t width, int32_t r, int32_t c) {
    const auto at = [sums, width](int32_t row, int32_t column) {
        return int64_t{sums[static_cast<ptrdiff_t>(row) * width + column]};
    };
    return {at(r - 1, c - 1) + 2 * at(r, c - 1) + at(r + 1, c - 1),
            at(r - 1, c + 1) + 2 * at(r, c + 1) + at(r + 1, c + 1)};
}

bool IsEdge(const EdgeResponse& response, int32_t frameCount) {
    // Sums grow with the frame count, so the threshold does too. Over 10 frames, a step from 20 to
    // 50 gives (2000 - 800) / 8 = 150, above 120; a step of 24 gives exactly 120 and is no edge.
    return std::llabs((response.right - response.left) / 8) > int64_t{12} * frameCount;
}

}  // namespace

CLogoTool::CLogoTool()
    : m_width(0), m_height(0), m_edgeCount(0), m_edges(nullptr), m_kernelOffsets(), m_kernelWeights() {}

CLogoTool::~CLogoTool() { FreeEdges(); }

void CLogoTool::FreeEdges() {
    delete[] m_edges;
    m_edges = nullptr;
}

IZulError* CLogoTool::Extract(const CFrameAccumulator* accumulator) {
    // The old edges go first, so after a failed Extract Match returns 0.0 instead of using stale
    // points.
    FreeEdges();
    m_width = m_height = m_edgeCount = 0;
    const VornChar* const source = VORN_TEXT("CLogoTool::Extract");
    if (!accumulator) return MakeError(ErrInvalidArgument, source, VORN_TEXT("Null pointer argument"));
    if (!accumulator->HasSums() || accumulator->FrameCount() < 1) {
        return MakeError(ErrInvalidArgument, source, VORN_TEXT("video frame is not initialized"));
    }

    m_width = accumulator->Width();
    m_height = accumulator->Height();
    const int32_t* sums = accumulator->Sums();
    const int32_t frames = accumulator->FrameCount();
    const int32_t halfWidth = m_width / 2;
    const int32_t halfHeight = m_height / 2;
    // For a height of 33 or less this is 0 or negative, so the loops do not run and no edges are
    // found.
    const int32_t rows = halfHeight - kBorder;
    const int32_t columns = halfWidth - kBorder;
    // Row and column of each quadrant's first pixel, clockwise from the top left.
    const int32_t corners[4][2] = {
        {kBorder, kBorder}, {kBorder, halfWidth}, {halfHeight, halfWidth}, {halfHeight, kBorder}};

    int32_t chosen = 0;
    int32_t chosenCount = 0;
    for (int32_t q = 0; q < 4; ++q) {
        int32_t count = 0;
        for (int32_t r = corners[q][0]; r < corners[q][0] + rows; ++r) {
            for (int32_t c = corners[q][1]; c < corners[q][1] + columns; ++c) {
                if (IsEdge(Response(sums, m_width, r, c), frames)) ++count;
            }
        }
        // The strict comparison lets the earlier quadrant win a tie and keeps the first one when
        // there are no edges.
        if (count > chosenCount) {
            chosen = q;
            chosenCount = count;
        }
    }
    m_edgeCount = chosenCount;
    return ExtractLogo(sums, frames, corners[chosen][0], corners[chosen][1], rows, columns);
}

IZulError* CLogoTool::ExtractLogo(const int32_t* sums, int32_t frameCount, int32_t top, int32_t left, int32_t rows,
                                  int32_t columns) {
    // The array is sized by the count from Extract, so the loop below must scan the same rectangle
    // with the same IsEdge test, or it could write past the end. A count of 0 is not an error.
    m_edges = new (std::nothrow) LogoEdgePoint[static_cast<size_t>(m_edgeCount)];
    if (!m_edges) {
        m_edgeCount = 0;
        return MakeError(ErrNoResource, VORN_TEXT("CLogoTool::ExtractLogo"), VORN_TEXT("cannot allocate pixel buffer"));
    }
    int32_t stored = 0;
    for (int32_t r = top; r < top + rows; ++r) {
        for (int32_t c = left; c < left + columns; ++c) {
            const EdgeResponse response = Response(sums, m_width, r, c);
            if (!IsEdge(response, frameCount)) continue;
            // The polarity is +1 where the right side is brighter, -1 where the left is.
            m_edges[stored++] = {r * m_width + c, response.right > response.left ? +1 : -1};
        }
    }

    const int32_t w = m_width;
    // Three neighbours on the left, then three on the right, relative to the pixel. The negative
    // left weights make the kernel yield right minus left, as in Response.
    const int32_t offsets[6] = {-w - 1, -1, w - 1, 1 - w, 1, w + 1};
    const int32_t weights[6] = {-1, -2, -1, +1, +2, +1};
    for (int k = 0; k < 6; ++k) {
        m_kernelOffsets[k] = offsets[k];
        m_kernelWeights[k] = weights[k];
    }
    return nullptr;
}

double CLogoTool::Match(const CFrameAccumulator* accumulator) const {
    if (!accumulator || !m_edges || m_edgeCount == 0 || !accumulator->HasSums()) return 0.0;
    const int64_t limit = int64_t{16} * accumulator->FrameCount();
    if (limit == 0) return 0.0;
    // The edge points index planes of the extracted size.
    if (accumulator->Width() != m_width || accumulator->Height() != m_height) return 0.0;
    const int32_t* sums = accumulator->Sums();
    int32_t present = 0;
    for (int32_t i = 0; i < m_edgeCount; ++i) {
        int64_t response = 0;
        for (int k = 0; k < 6; ++k) {
            response += int64_t{m_kernelWeights[k]} * sums[m_edges[i].pixel + m_kernelOffsets[k]];
        }
        // A step in the opposite direction turns negative and does not count. The response is not
        // divided by 8, so this test is looser than IsEdge: over 10 frames the limit is 160, which
        // a step of 5 passes with 200.
        if (m_edges[i].polarity * response > limit) ++present;
    }
    // The share of stored edges found again, 0.75 for 30 of 40.
    return static_cast<double>(present) / m_edgeCount;
}

}  // namespace VornMultiZodivEruverter
