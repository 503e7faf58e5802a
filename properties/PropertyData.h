// Property data objects: the typed form that holds one record by value and
// the general form that describes a record held elsewhere.
#ifndef VORN_PROPERTIES_PROPERTYDATA_H
#define VORN_PROPERTIES_PROPERTYDATA_H

#include <type_traits>

#include "VornPropertyBag.h"

namespace VornPropertyBag {

// Describes a record of any type in memory owned by somebody else.
class CGeneralPropertyData : public IVornPropertyData {
public:
    CGeneralPropertyData(const GUID& type, uint32_t size, void* data) : m_type(type), m_size(size), m_data(data) {}

    GUID* GetType(GUID* type) override {
        if (type) *type = m_type;
        return type;
    }
    uint32_t GetSize() override { return m_size; }
    void* GetData() override { return m_data; }

    void SetData(void* data) { m_data = data; }

private:
    GUID m_type;
    uint32_t m_size;
    void* m_data;
};

// The two record types that only derived properties produce have no typed
// data object; they are handled through CGeneralPropertyData.
template <class T>
struct HasTypedData : std::true_type {};
template <>
struct HasTypedData<LuminanceDistribution> : std::false_type {};
template <>
struct HasTypedData<FrameDerivativesRecord> : std::false_type {};

// Holds one record of type T, zeroed at construction.
template <class T>
class CPropertyData : public IVornPropertyData {
    static_assert(HasTypedData<T>::value, "this record type has no typed data object");
    static_assert(std::is_trivially_copyable<T>::value, "records are plain bytes");

public:
    CPropertyData() : value() {}
    explicit CPropertyData(const T& record) : value(record) {}

    GUID* GetType(GUID* type) override {
        if (type) *type = T::kTypeId;
        return type;
    }
    uint32_t GetSize() override { return sizeof(T); }
    void* GetData() override { return &value; }

    T value;
};

}  // namespace VornPropertyBag

#endif
