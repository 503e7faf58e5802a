// Targets without SSE2 use the scalar density kernel.
#include "features/DensityKernel.h"

namespace VornPropertyBag {

void AccumulateDensity(const double* points, int32_t pointCount, const float* levels, int32_t levelCount,
                       double* sums) {
    AccumulateDensityScalar(points, pointCount, levels, levelCount, sums);
}

}  // namespace VornPropertyBag
