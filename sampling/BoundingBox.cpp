#include "sampling/BoundingBox.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "sampling/FrameAccumulator.h"

namespace VornMultiZodivEruverter {
namespace {

// Mean luminance per pixel and frame at or below which a line is border.
constexpr int64_t kBorderLevel = 20;

// A line brighter than its two neighbours becomes their mean; the line
// before is the one already smoothed.
void RemoveSpikes(int64_t* sums, int32_t count) {
    for (int32_t i = 1; i + 1 < count; ++i) {
        if (sums[i] > sums[i - 1] && sums[i] > sums[i + 1]) sums[i] = (sums[i - 1] + sums[i + 1]) / 2;
    }
}

// Lines counted from the edge (`step` +1 from index 0, -1 from the last),
// up to and including the first brighter than `threshold`; -1 when the scan
// reaches `quarter` lines. One line is always examined.
int32_t Margin(const int64_t* sums, int32_t count, int32_t step, int32_t quarter, int64_t threshold) {
    int32_t index = step > 0 ? 0 : count - 1;
    int32_t n = 0;
    do {
        ++n;
        if (sums[index] > threshold) break;
        index += step;
    } while (n < quarter && index >= 0 && index < count);
    return n == quarter ? -1 : n;
}

}  // namespace

CBoundingBoxTool::CBoundingBoxTool() : m_columnSums(nullptr), m_rowSums(nullptr), m_columnCapacity(0), m_rowCapacity(0) {}

CBoundingBoxTool::~CBoundingBoxTool() { Free(); }

void CBoundingBoxTool::Free() {
    delete[] m_columnSums;
    delete[] m_rowSums;
    m_columnSums = m_rowSums = nullptr;
    m_columnCapacity = m_rowCapacity = 0;
}

bool CBoundingBoxTool::Grow(int64_t*& array, int32_t& capacity, int32_t needed) {
    if (capacity >= needed) return true;
    auto* grown = new (std::nothrow) int64_t[static_cast<size_t>(needed)];
    if (!grown) return false;
    std::memset(grown, 0, static_cast<size_t>(needed) * sizeof(int64_t));
    delete[] array;
    array = grown;
    capacity = needed;
    return true;
}

bool CBoundingBoxTool::Compute(const CFrameAccumulator* accumulator, BoundingBox* box) {
    if (!accumulator || !box || accumulator->FrameCount() < 1 || !accumulator->HasSums()) return false;
    box->top = box->bottom = box->left = box->right = -1;

    const int32_t width = accumulator->Width();
    const int32_t height = accumulator->Height();
    const int64_t frames = accumulator->FrameCount();
    // Products in 64 bits: a long accumulation of a wide picture must not
    // wrap to a negative threshold.
    const int64_t rowThreshold = frames * width * kBorderLevel;
    const int64_t columnThreshold = frames * height * kBorderLevel;
    if (rowThreshold <= 0 || height < 1) return false;
    if (!Grow(m_columnSums, m_columnCapacity, width) || !Grow(m_rowSums, m_rowCapacity, height)) return false;

    // Row 0's sum is never taken and reads 0; the columns take every row.
    const int32_t* sums = accumulator->Sums();
    std::memset(m_columnSums, 0, static_cast<size_t>(width) * sizeof(int64_t));
    for (int32_t r = 0; r < height; ++r) {
        const int32_t* row = sums + static_cast<ptrdiff_t>(r) * width;
        int64_t rowSum = 0;
        for (int32_t c = 0; c < width; ++c) {
            rowSum += row[c];
            m_columnSums[c] += row[c];
        }
        if (r > 0) m_rowSums[r] = rowSum;
    }
    RemoveSpikes(m_rowSums, height);
    RemoveSpikes(m_columnSums, width);

    box->top = Margin(m_rowSums, height, +1, height / 4, rowThreshold);
    box->bottom = Margin(m_rowSums, height, -1, height / 4, rowThreshold);
    box->left = Margin(m_columnSums, width, +1, width / 4, columnThreshold);
    box->right = Margin(m_columnSums, width, -1, width / 4, columnThreshold);
    return true;
}

double CompareBoundingBoxes(const BoundingBox* a, const BoundingBox* b) {
    if (!a || !b) return 0.0;
    const int32_t first[] = {a->top, a->bottom, a->left, a->right};
    const int32_t second[] = {b->top, b->bottom, b->left, b->right};
    int64_t maxSum = 0;
    int64_t difference = 0;
    for (int k = 0; k < 4; ++k) {
        maxSum += first[k] > second[k] ? first[k] : second[k];
        difference += std::llabs(int64_t{first[k]} - second[k]);
    }
    if (maxSum < 1 || maxSum <= difference) return 0.0;
    return static_cast<double>(maxSum - difference) / static_cast<double>(maxSum);
}

}  // namespace VornMultiZodivEruverter
