#include "component/DataList.h"

#include "component/RefCounted.h"

namespace VornMultiZodivEruverter {

CDataList::CDataList(int32_t recordSize) : m_refCount(0), m_records(recordSize), m_indexed(false) {}

CDataList::~CDataList() { Clear(); }

VornCom::HResult VORN_STDCALL CDataList::QueryInterface(const VornCom::IID&, void** out) { return QueryRefused(out); }

uint32_t VORN_STDCALL CDataList::AddRef() { return static_cast<uint32_t>(++m_refCount); }

uint32_t VORN_STDCALL CDataList::Release() {
    const int32_t count = --m_refCount;
    if (count <= 0) delete this;
    return static_cast<uint32_t>(count);
}

void CDataList::Clear() {
    m_records.Clear();
    m_indexed = false;
}

bool CDataList::BuildIndex() {
    if (m_records.Count() == 0) return false;
    if (m_indexed) return true;
    m_indexed = m_records.BuildIndex();
    return m_indexed;
}

}  // namespace VornMultiZodivEruverter
