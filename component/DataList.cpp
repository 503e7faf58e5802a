/*
 * Keeps m_indexed in step with the chain's own index: a successful BuildIndex sets it, and Clear
 * drops both, so that appending can resume.
 */
#include "component/DataList.h"

namespace VornMultiZodivEruverter {

CDataList::CDataList(int32_t recordSize) : CRefCounted(0), m_records(recordSize), m_indexed(false) {}

CDataList::~CDataList() { Clear(); }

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
