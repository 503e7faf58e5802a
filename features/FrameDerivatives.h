// "Frame Derivatives": first and second derivative of the luminance course.
#ifndef VORN_FEATURES_FRAMEDERIVATIVES_H
#define VORN_FEATURES_FRAMEDERIVATIVES_H

#include "properties/PendingProperty.h"

namespace VornPropertyBag {

class CFrameDerivatives : public CPendingProperty<FrameDerivativesRecord> {
public:
    CFrameDerivatives();
    ~CFrameDerivatives() override = default;

    // "<first> <second>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Computes once (while pending): one element per picture. false without pictures.
    bool Compute(IVornPropertyBag* bag) override;
};

}  // namespace VornPropertyBag

#endif
