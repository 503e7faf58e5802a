#include "properties/ValueText.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace VornPropertyBag {

CDecimalText::CDecimalText(double value, int decimals) {
    if (std::isnan(value)) {
        std::snprintf(m_text, sizeof m_text, "nan");
    } else if (std::isinf(value)) {
        std::snprintf(m_text, sizeof m_text, "%s", value > 0 ? "inf" : "-inf");
    } else {
        if (decimals < 0) decimals = 0;
        if (decimals > 9) decimals = 9;
        std::snprintf(m_text, sizeof m_text, "%.*f", decimals, value);
    }
}

float ToFloat(double value) {
    // FLT_MAX plus half its last place: from here on the IEEE conversion rounds to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace VornPropertyBag
