/*
 * Rates each picture boundary by sliding a window of six luminance means over the pictures and
 * passing it to ContinuityPredictionError. A boundary needs three pictures on either side, so
 * results trail the newest picture and zeros fill both ends of the list. The work is done once,
 * until the property is pending again.
 */
#include "features/FrameContinuity.h"

#include "finder/ContinuityPredictionError.h"
#include "component/Timer.h"
#include "platform/Trace.h"

namespace VornPropertyBag {

CFrameContinuity::CFrameContinuity(const VornPlatform::ClockSource& clock)
    : CPendingProperty(VORN_TEXT("Frame Continuity"), true), m_clock(&clock) {}

const VornChar* CFrameContinuity::FormatValue(IVornPropertyData* data) {
    const FrameContinuity* record = RecordOf(data);
    if (!record) return UndefinedText();
    return FormatValueText("%s ", CDecimalText(record->continuity, 3).Text());
}

bool CFrameContinuity::Compute(IVornPropertyBag* bag) {
    if (!bag) return false;
    const int32_t n = bag->GetValueCount(FrameColor::kTypeId);
    // This check precedes the pending test, so a bag without pictures gives false even after a
    // finished computation, and the list is not cleared.
    if (n <= 0) return false;
    if (!m_pending) return true;
    ClearList();
    VornMultiZodivEruverter::CTimer timer(*m_clock);
    timer.Start();

    // The last six mean luminances, oldest first. A record that cannot be
    // fetched repeats the previous one.
    double window[6] = {};
    CPropertyData<FrameColor> color;
    const FrameContinuity zero = {0.0f};
    for (int32_t i = 0; i < n; ++i) {
        bag->GetValue(&color, i);
        for (int k = 0; k < 5; ++k) window[k] = window[k + 1];
        window[5] = color.value.y;
        // These steps write elements 0 to 2, which lack three earlier pictures. At i = 5 the
        // window holds pictures 0 to 5 and yields element 3, the boundary between pictures 2 and
        // 3.
        if (i >= 2 && i <= 4) {
            Append(zero);
        } else if (i >= 5) {
            const FrameContinuity value = {ToFloat(VornMultiZodivEruverter::ContinuityPredictionError(
                window[0], window[1], window[2], window[3], window[4], window[5]))};
            Append(value);
        }
    }
    // The last two boundaries lack three following pictures. Six pictures thus give 3 + 1 + 2 = 6
    // elements.
    Append(zero);
    Append(zero);
    CloseComputedList();
    m_pending = false;
    VornPlatform::Trace("update frame continuity: %.3f \n", timer.GetElapsedMs() / 1000.0);
    return true;
}

}  // namespace VornPropertyBag
