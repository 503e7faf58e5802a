// Arithmetic on 100-ns times that may come from a host or a state file: it
// saturates at the ends of the 64-bit range instead of overflowing.
#ifndef VORN_DETECTORS_TIMEMATH_H
#define VORN_DETECTORS_TIMEMATH_H

#include <cstdint>

namespace VornMultiZodivEruverter {

inline int64_t SaturatingAdd(int64_t a, int64_t b) {
    if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
    if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
    return a + b;
}

inline int64_t SaturatingSubtract(int64_t a, int64_t b) {
    if (b < 0 && a > INT64_MAX + b) return INT64_MAX;
    if (b > 0 && a < INT64_MIN + b) return INT64_MIN;
    return a - b;
}

}  // namespace VornMultiZodivEruverter

#endif
