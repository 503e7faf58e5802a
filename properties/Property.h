// The base of every property: name, state, kind, the value storage that the
// derived class declares, and the list of values.
#ifndef VORN_PROPERTIES_PROPERTY_H
#define VORN_PROPERTIES_PROPERTY_H

#include "component/DataList.h"
#include "component/RefCounted.h"
#include "properties/PropertyData.h"
#include "properties/ValueText.h"
#include "VornPropertyBag.h"

namespace VornPropertyBag {

// QueryInterface refuses every identifier.
class CProperty : public VornMultiZodivEruverter::CRefCounted<IVornProperty, VornMultiZodivEruverter::QueryRefused> {
public:
    static constexpr int kNameChars = 255;
    static constexpr int kUndefinedChars = 25;

    // `name` is copied (truncated to 254 characters; "unknown" when null).
    // `value` is the storage of one record of `size` bytes, owned by the
    // derived class. A value list of that record size exists whenever size > 0.
    // Reference count 0, state and kind UNDEFINED.
    CProperty(const VornChar* name, const GUID& type, uint32_t size, void* value, bool isList);
    // Slot 19: releases the value list.
    ~CProperty() override;
    CProperty(const CProperty&) = delete;
    CProperty& operator=(const CProperty&) = delete;

    PropertyState GetState() override { return m_state; }
    PropertyKind GetKind() override { return m_kind; }
    bool IsList() override { return m_isList; }
    const VornChar* GetName() override { return m_name; }
    uint32_t GetDataSize() override { return m_value.GetSize(); }
    GUID* GetTypeId(GUID* type) override { return m_value.GetType(type); }
    const VornChar* GetValueText() override;
    const VornChar* FormatValue(IVornPropertyData* data) override;
    bool GetValue(IVornPropertyData* out) override;
    bool SetValue(IVornPropertyData* in) override;
    bool AddListElement(IVornPropertyData* in) override;
    void FinishList() override;
    int32_t GetCount() override { return m_count; }
    bool GetListElement(IVornPropertyData* out, int32_t index) override;
    bool Compute(IVornPropertyBag* bag) override;
    void Reset() override;

    // Set by the creator after construction.
    void SetKind(PropertyKind kind) { m_kind = kind; }

protected:
    // Not null, of this type and size, with data, and this property has value storage.
    bool IsCompatible(IVornPropertyData* data);

    void SetState(PropertyState state) { m_state = state; }
    void SetCount(int32_t count) { m_count = count; }

    // The derived properties' own list: emptied, appended to and closed
    // (indexed, count taken from the list, DEFAULT) by their Compute.
    void ClearList();
    bool AppendToList(const void* record);
    void CloseComputedList();

    // Formats into the value text buffer (320 characters) and returns it;
    // a text that does not fit leaves it empty.
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    const VornChar*
    FormatValueText(const char* format, ...);
    const VornChar* UndefinedText() const { return m_undefinedText; }

private:
    CGeneralPropertyData m_value;
    VornChar m_name[kNameChars];
    VornChar m_undefinedText[kUndefinedChars];
    VornChar m_valueText[kValueTextChars];
    int32_t m_count;
    VornMultiZodivEruverter::CDataList* m_list;
    PropertyState m_state;
    PropertyKind m_kind;
    bool m_isList;
};

}  // namespace VornPropertyBag

#endif
