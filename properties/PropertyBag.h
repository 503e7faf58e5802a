// The property bag: owns properties addressed by record type identifier,
// keeps them consistent by letting them recompute after values are set, and
// can hold child bags.
#ifndef VORN_PROPERTIES_PROPERTYBAG_H
#define VORN_PROPERTIES_PROPERTYBAG_H

#include <cstdio>

#include "component/RefCounted.h"
#include "VornPropertyBag.h"

namespace VornPropertyBag {

// IUnknown and both bag interfaces give the bag itself.
struct PropertyBagInterfaces {
    static bool Has(const IID& iid) {
        return iid == IID_IVornPropertyBag || iid == IID_IVornConfigurablePropertyBag || iid == VornCom::IID_IUnknown;
    }
};

class CPropertyBag : public VornMultiZodivEruverter::CRefCounted<
                         IVornConfigurablePropertyBag, VornMultiZodivEruverter::QueryTable<PropertyBagInterfaces>> {
public:
    static constexpr int32_t kMaxProperties = 255;
    static constexpr int kErrorChars = 20;

    // Empty: no properties, no children, no scratch, no parent, reference count 0.
    CPropertyBag();
    // Slot 30: releases every property and child. An owner that embeds the
    // bag destroys it directly; nobody takes references to an embedded bag.
    ~CPropertyBag() override;
    CPropertyBag(const CPropertyBag&) = delete;
    CPropertyBag& operator=(const CPropertyBag&) = delete;

    uint32_t GetDataSize(GUID type) override;
    int32_t GetValueCount(GUID type) override;
    bool GetValue(IVornPropertyData* out, int32_t index) override;
    int32_t GetPropertyCount() override { return m_propertyCount; }
    GUID* GetPropertyId(GUID* type, int32_t index) override;
    const VornChar* GetPropertyName(GUID type) override;
    const VornChar* GetPropertyValueText(GUID type) override;
    const VornChar* FormatValue(IVornPropertyData* data) override;
    PropertyState GetPropertyState(GUID type) override;
    PropertyKind GetPropertyKind(GUID type) override;
    bool IsPropertyList(GUID type) override;
    int32_t GetElementCount(GUID type) override;
    bool GetSelectableValue(IVornPropertyData* out, int32_t index) override;
    void ResetProperty(GUID type) override;
    void ResetAll() override;
    bool IsComplete() override;
    IVornPropertyBag* GetParent() override { return m_parent; }
    IVornPropertyBag* GetChild(int32_t index) override;
    int32_t GetChildCount() override { return m_childCount; }
    bool Update(bool fromRoot) override;

    bool SetValue(IVornPropertyData* in) override;
    bool AddListValue(IVornPropertyData* in) override;
    int32_t AddChild(IVornPropertyBag* child) override;
    void SetMark(uint8_t mark) override { m_mark = mark; }
    void SetParent(IVornPropertyBag* parent) override { m_parent = parent; }
    void Recompute(GUID type) override;
    void FinishList(GUID type) override;

    // Takes one reference on `property`, stores it after the others and lets
    // it compute with this bag. false for null or a full bag (nothing
    // stored), and false, with the property stored, when the scratch block
    // for its record size cannot be had (the next Update tries again).
    bool AddProperty(IVornProperty* property);

    int32_t GetChildCapacity() const { return m_childCapacity; }
    uint8_t GetMark() const { return m_mark; }

private:
    // Index of the property with this identifier, or -1.
    int32_t Lookup(const GUID& type) const;
    IVornProperty* Find(const GUID& type) const;
    IVornProperty* Find(IVornPropertyData* data) const;
    // A scratch block of at least `size` bytes; false (and none) when it
    // cannot be had.
    bool ReserveScratch(uint32_t size);
    void Settle();

    IVornProperty* m_properties[kMaxProperties];
    int32_t m_propertyCount;
    int32_t m_cachedIndex;
    GUID m_cachedType;
    VornChar m_errorText[kErrorChars];
    uint8_t* m_scratch;
    int32_t m_childCount;
    int32_t m_scratchCapacity;
    IVornPropertyBag** m_children;
    IVornPropertyBag* m_parent;
    uint8_t m_mark;
    int32_t m_childCapacity;
};

// Writes a readable listing of `bag` and its children to `stream` (UTF-8
// text; a null stream means the trace output). Level 0 writes a banner
// first; each level indents by four more blanks.
void DumpPropertyBag(std::FILE* stream, IVornPropertyBag* bag, int32_t level);

}  // namespace VornPropertyBag

#endif
