#include "finder/ContinuityPredictionError.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace VornMultiZodivEruverter {

double ContinuityPredictionError(double a, double b, double c, double d, double e, double f) {
    const double forward = 0.5 * a - 2.0 * b + 2.5 * c;   // the value after c, predicted from a, b, c
    const double backward = 0.5 * f - 2.0 * e + 2.5 * d;  // the value before d, predicted from f, e, d
    const double terms[] = {
        std::fabs(d - c),           std::fabs(e - c),
        std::fabs(2.0 * c - b - d), std::fabs(2.0 * c - b - e),
        std::fabs(forward - d),     std::fabs(forward - e),
        std::fabs(2.0 * d - e - c), std::fabs(2.0 * d - e - b),
        std::fabs(backward - c),    std::fabs(backward - b),
        std::fabs(b - d),
    };
    return *std::min_element(std::begin(terms), std::end(terms));
}

}  // namespace VornMultiZodivEruverter
