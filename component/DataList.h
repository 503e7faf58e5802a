// The record list inside properties and segment detectors. It belongs to one
// owner, which destroys it directly; Release reaching zero (or below) also
// destroys it.
#ifndef VORN_COMPONENT_DATALIST_H
#define VORN_COMPONENT_DATALIST_H

#include "component/RecordChain.h"
#include "VornTypes.h"

namespace VornMultiZodivEruverter {

class CDataList : public VornCom::IUnknown {
public:
    explicit CDataList(int32_t recordSize);
    // Slot 3 (under the Itanium C++ ABI, slots 3 and 4).
    virtual ~CDataList();

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    uint32_t VORN_STDCALL AddRef() override;
    uint32_t VORN_STDCALL Release() override;

    void Clear();
    bool Append(const void* record, int32_t size) { return m_records.Append(record, size); }
    // true at once when already indexed.
    bool BuildIndex();
    bool GetAt(int32_t position, void* destination, int32_t size) const {
        return m_records.GetAt(position, destination, size);
    }

    int32_t GetCount() const { return m_records.Count(); }
    int32_t GetRecordSize() const { return m_records.RecordSize(); }
    bool IsIndexed() const { return m_indexed; }
    const CRecordChain& Records() const { return m_records; }

private:
    int32_t m_refCount;
    CRecordChain m_records;
    bool m_indexed;
};

}  // namespace VornMultiZodivEruverter

#endif
