// A property over one 32-bit integer for the tests of the property framework:
// any type identifier, any state, and a Compute that the test chooses.
#ifndef VORN_TESTS_TESTPROPERTY_H
#define VORN_TESTS_TESTPROPERTY_H

#include <functional>

#include "properties/Property.h"

namespace VornPropertyBag {
namespace Fixtures {

// Distinct identifiers for test record types: {n, 0x7E57, ...}.
inline GUID TypeId(uint32_t n) { return GUID{n, 0x7E57, 0x7E57, {0x80, 0, 0, 0, 0, 0, 0, 0x01}}; }

class CTestProperty : public CProperty {
public:
    using ComputeFunction = std::function<bool(CTestProperty& self, IVornPropertyBag* bag)>;

    CTestProperty(const VornChar* name, const GUID& type, bool isList, int32_t* destroyed = nullptr)
        : CProperty(name, type, sizeof(int32_t), &value, isList), value(0), m_destroyed(destroyed) {}
    ~CTestProperty() override {
        if (m_destroyed) ++*m_destroyed;
    }

    const VornChar* FormatValue(IVornPropertyData* data) override {
        if (!data || !IsCompatible(data)) return UndefinedText();
        return FormatValueText("%d", static_cast<int>(*static_cast<const int32_t*>(data->GetData())));
    }
    bool Compute(IVornPropertyBag* bag) override {
        ++computeCalls;
        return compute ? compute(*this, bag) : CProperty::Compute(bag);
    }

    void ForceState(PropertyState state) { SetState(state); }
    void ForceState(int32_t state) { SetState(static_cast<PropertyState>(state)); }

    int32_t value;
    int computeCalls = 0;
    ComputeFunction compute;

private:
    int32_t* m_destroyed;
};

// A data object for the test records.
class CIntData : public CGeneralPropertyData {
public:
    explicit CIntData(const GUID& type, int32_t initial = 0)
        : CGeneralPropertyData(type, sizeof(int32_t), &value), value(initial) {}
    CIntData(const CIntData&) = delete;
    CIntData& operator=(const CIntData&) = delete;
    int32_t value;
};

}  // namespace Fixtures
}  // namespace VornPropertyBag

#endif
