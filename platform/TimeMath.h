// The time unit of every record, and arithmetic on times and sizes that may
// come from a host, a file or a state file: times saturate at the ends of the
// 64-bit range instead of overflowing, size products report overflow.
#ifndef VORN_PLATFORM_TIMEMATH_H
#define VORN_PLATFORM_TIMEMATH_H

#include <cstddef>
#include <cstdint>
#include <limits>

namespace VornMultiZodivEruverter {

// Times are signed counts of 100 ns.
constexpr int64_t kHnsPerSecond = 10000000;
constexpr int64_t kHnsPerMillisecond = 10000;

// A time in seconds, for text.
inline double HnsToSeconds(int64_t hns) { return static_cast<double>(hns) / static_cast<double>(kHnsPerSecond); }

// end - start, saturated instead of overflowing.
inline int64_t TimeSpan(int64_t start, int64_t end) {
    int64_t span = 0;
    if (__builtin_sub_overflow(end, start, &span)) {
        return end > start ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return span;
}

// start + offset, saturated instead of overflowing.
inline int64_t TimeSum(int64_t start, int64_t offset) {
    int64_t sum = 0;
    if (__builtin_add_overflow(start, offset, &sum)) {
        return offset > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

// time * 1000 / range truncated, as a 32-bit position (0 for a range that is
// not positive). Times too large for the product are divided first.
inline int32_t ProgressPosition(int64_t time, int64_t range) {
    if (range <= 0) return 0;
    int64_t scaled = 0;
    if (!__builtin_mul_overflow(time, int64_t{1000}, &scaled)) return static_cast<int32_t>(scaled / range);
    const int64_t quotient = time / range;
    if (__builtin_mul_overflow(quotient, int64_t{1000}, &scaled)) {
        scaled = quotient > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return static_cast<int32_t>(scaled);
}

// a * b into *product; false (and *product untouched) when it overflows.
inline bool CheckedSizeProduct(size_t a, size_t b, size_t* product) {
    size_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) return false;
    *product = result;
    return true;
}

}  // namespace VornMultiZodivEruverter

#endif
