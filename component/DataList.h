// The record list inside properties and segment detectors. It belongs to one
// owner, which destroys it directly; Release reaching zero (or below) also
// destroys it.
#ifndef VORN_COMPONENT_DATALIST_H
#define VORN_COMPONENT_DATALIST_H

#include "component/RecordChain.h"
#include "component/RefCounted.h"
#include "VornTypes.h"

namespace VornMultiZodivEruverter {

// QueryInterface refuses every identifier.
class CDataList : public CRefCounted<VornCom::IUnknown, QueryRefused, ReleaseAt::ZeroOrBelow> {
public:
    explicit CDataList(int32_t recordSize);
    // Slot 3 (under the Itanium C++ ABI, slots 3 and 4).
    ~CDataList() override;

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
    CRecordChain m_records;
    bool m_indexed;
};

}  // namespace VornMultiZodivEruverter

#endif
