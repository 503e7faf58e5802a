// The base of properties whose value storage is one record of type T.
#ifndef VORN_PROPERTIES_TYPEDPROPERTY_H
#define VORN_PROPERTIES_TYPEDPROPERTY_H

#include "properties/Property.h"

namespace VornPropertyBag {

template <class T>
class CTypedProperty : public CProperty {
protected:
    CTypedProperty(const VornChar* name, bool isList)
        : CProperty(name, T::kTypeId, sizeof(T), &m_record, isList), m_record() {}

    // The record of a compatible data object; null otherwise.
    const T* RecordOf(IVornPropertyData* data) {
        return IsCompatible(data) ? static_cast<const T*>(data->GetData()) : nullptr;
    }
    bool Append(const T& record) { return AppendToList(&record); }

    T m_record;
};

}  // namespace VornPropertyBag

#endif
