/*
 * Averages three neighbouring values with the weights 1, 2, 1.
 */
#include "features/SmoothedVideoContinuity.h"

#include <cmath>

namespace VornPropertyBag {

double SmoothOneTwoOne(double a, double b, double c) {
    const double sum = a + 2.0 * b + c;
    // Infinite or NaN inputs pass through here unchanged in kind. Three values of 1e308 overflow
    // the sum and take the line below, which gives 1e308.
    if (std::isfinite(sum) || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return sum / 4.0;
    return a * 0.25 + b * 0.5 + c * 0.25;
}

}  // namespace VornPropertyBag
