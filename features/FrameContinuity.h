// "Frame Continuity": how well the luminance course runs on across each
// picture boundary; element k belongs to the boundary between pictures k - 1 and k.
#ifndef VORN_FEATURES_FRAMECONTINUITY_H
#define VORN_FEATURES_FRAMECONTINUITY_H

#include "platform/Clock.h"
#include "properties/PendingProperty.h"

namespace VornPropertyBag {

class CFrameContinuity : public CPendingProperty<FrameContinuity> {
public:
    // `clock` times the computation for its trace line.
    explicit CFrameContinuity(const VornPlatform::ClockSource& clock = VornPlatform::SystemClock());
    ~CFrameContinuity() override = default;

    // "<continuity> ".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Computes once (while pending): as many elements as pictures (two for a
    // single picture), 0 where the history or the future is too short, and
    // traces "update frame continuity: <seconds> ". false without pictures.
    bool Compute(IVornPropertyBag* bag) override;

private:
    const VornPlatform::ClockSource* m_clock;
};

}  // namespace VornPropertyBag

#endif
