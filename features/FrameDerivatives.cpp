#include "features/FrameDerivatives.h"

#include <cmath>

namespace VornPropertyBag {
namespace {

// Of the backward difference d1, the one before it d0 and the central
// difference c, the one of smallest magnitude; later tests win ties.
double SmallestDerivative(double d1, double d0, double c) {
    const double a1 = std::fabs(d1);
    const double a0 = std::fabs(d0);
    const double ac = std::fabs(c);
    double first = d1;
    if (a0 >= a1 && ac >= a1) first = d1;
    if (a1 >= a0 && ac >= a0) first = d0;
    if (a1 >= ac && a0 >= ac) first = c;
    return first;
}

}  // namespace

CFrameDerivatives::CFrameDerivatives() : CPendingProperty(VORN_TEXT("Frame Derivatives"), true) {}

const VornChar* CFrameDerivatives::FormatValue(IVornPropertyData* data) {
    const FrameDerivativesRecord* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s %s", CDecimalText(record->first, 3).Text(), CDecimalText(record->second, 3).Text());
}

bool CFrameDerivatives::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    const int32_t n = bag->GetValueCount(FrameColor::kTypeId);
    if (n <= 0) return false;
    if (!m_pending) return true;
    ClearList();

    // Luminances as doubles: no difference of two floats can overflow them.
    // A record that cannot be fetched repeats the previous one.
    double beforePrevious = 0.0;
    double previous = 0.0;  // also y(-1) = 0 for a single picture
    CPropertyData<FrameColor> color;
    for (int32_t i = 0; i < n; ++i) {
        bag->GetValue(&color, i);
        const double y = color.value.y;
        if (i == 1) {
            Append({ToFloat(y - previous), 0.0f});
        } else if (i >= 2) {
            const double d1 = y - previous;
            const double d0 = previous - beforePrevious;
            const double c = (y - beforePrevious) / 2.0;
            Append({ToFloat(SmallestDerivative(d1, d0, c)), ToFloat(2.0 * previous - beforePrevious - y)});
        }
        if (i == n - 1) Append({ToFloat(y - previous), 0.0f});
        beforePrevious = previous;
        previous = y;
    }
    CloseComputedList();
    m_pending = false;
    return true;
}

}  // namespace VornPropertyBag
