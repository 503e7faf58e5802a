// "Frame Derivatives": first and second derivative of the luminance course.
#ifndef VORN_FEATURES_FRAMEDERIVATIVES_H
#define VORN_FEATURES_FRAMEDERIVATIVES_H

#include "Property.h"

namespace VornPropertyBag {

class CFrameDerivatives : public CTypedProperty<FrameDerivativesRecord> {
public:
    CFrameDerivatives();
    ~CFrameDerivatives() override = default;

    // "<first> <second>".
    const VornChar* FormatValue(IVornPropertyData* data) override;
    // Computes once (while pending): one element per picture. false without pictures.
    bool Compute(IVornPropertyBag* bag) override;

    bool IsPending() const { return m_pending; }
    // true lets the property compute once more (a new analysis).
    void SetPending(bool pending) { m_pending = pending; }

private:
    bool m_pending;
};

}  // namespace VornPropertyBag

#endif
