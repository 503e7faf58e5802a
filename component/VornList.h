// The finder's reference-counted list of raw records.
#ifndef VORN_COMPONENT_VORNLIST_H
#define VORN_COMPONENT_VORNLIST_H

#include "component/RecordChain.h"
#include "component/RefCounted.h"

namespace VornMultiZodivEruverter {

// Created with one reference; the Release that brings it to zero destroys it.
// QueryInterface answers kENotImpl.
class CVornList final : public CRefCounted<VornCom::IUnknown, QueryNotImplemented> {
public:
    explicit CVornList(int32_t recordSize);

    void Clear() { m_records.Clear(); }
    bool Append(const void* record, int32_t size) { return m_records.Append(record, size); }
    bool BuildIndex() { return m_records.BuildIndex(); }
    bool GetAt(int32_t position, void* destination, int32_t size) const {
        return m_records.GetAt(position, destination, size);
    }
    bool SetAt(int32_t position, const void* source, int32_t size) { return m_records.SetAt(position, source, size); }

    int32_t GetCount() const { return m_records.Count(); }
    int32_t GetRecordSize() const { return m_records.RecordSize(); }
    bool HasIndex() const { return m_records.HasIndex(); }
    const CRecordChain& Records() const { return m_records; }

private:
    ~CVornList() override = default;

    CRecordChain m_records;
};

}  // namespace VornMultiZodivEruverter

#endif
