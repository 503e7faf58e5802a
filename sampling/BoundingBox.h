// The non-dark picture area of an accumulation, so that letterbox and
// pillarbox bars are recognised, and the similarity of two such areas.
#ifndef VORN_SAMPLING_BOUNDINGBOX_H
#define VORN_SAMPLING_BOUNDINGBOX_H

#include <cstdint>

namespace VornMultiZodivEruverter {

class CFrameAccumulator;

// Each margin counts the lines from its edge up to and including the first
// line brighter than a mean of 20 per pixel and frame, or is -1 when there is
// none within the outer quarter of the picture.
struct BoundingBox {
    int32_t top;
    int32_t bottom;
    int32_t left;
    int32_t right;
};
static_assert(sizeof(BoundingBox) == 16, "BoundingBox is four 32-bit margins");

class CBoundingBoxTool {
public:
    CBoundingBoxTool();
    ~CBoundingBoxTool();
    CBoundingBoxTool(const CBoundingBoxTool&) = delete;
    CBoundingBoxTool& operator=(const CBoundingBoxTool&) = delete;

    // Fills `box` from a finished accumulation. false, box untouched, for a
    // null argument or an accumulation without sums or frames; false with all
    // margins -1 for a zero width or height or when the line arrays cannot
    // grow.
    bool Compute(const CFrameAccumulator* accumulator, BoundingBox* box);
    // Frees the line arrays (they otherwise only grow, from call to call).
    void Free();

private:
    bool Grow(int64_t*& array, int32_t& capacity, int32_t needed);

    int64_t* m_columnSums;
    int64_t* m_rowSums;
    int32_t m_columnCapacity;
    int32_t m_rowCapacity;
};

// Σ min / Σ max of the four margins, in [0, 1]: 1.0 for equal boxes with
// positive margins; 0.0 for a null pointer or when the margins disagree by
// at least their maximum (so two boxes of -1 margins give 0.0).
double CompareBoundingBoxes(const BoundingBox* a, const BoundingBox* b);

}  // namespace VornMultiZodivEruverter

#endif
