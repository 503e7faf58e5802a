// A derived property that computes its value once, while pending; a new
// analysis makes it pending again.
#ifndef VORN_PROPERTIES_PENDINGPROPERTY_H
#define VORN_PROPERTIES_PENDINGPROPERTY_H

#include "properties/TypedProperty.h"

namespace VornPropertyBag {

template <class T>
class CPendingProperty : public CTypedProperty<T> {
public:
    bool IsPending() const { return m_pending; }
    // true lets the property compute once more (a new analysis).
    void SetPending(bool pending) { m_pending = pending; }

protected:
    CPendingProperty(const VornChar* name, bool isList) : CTypedProperty<T>(name, isList), m_pending(true) {}

    bool m_pending;
};

}  // namespace VornPropertyBag

#endif
