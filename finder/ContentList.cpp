/*
 * Hands out content segments by forwarding each call to a segment list, on which it holds a
 * reference from construction to destruction. Without a list the count is 0 and reads return
 * false.
 */
#include "finder/ContentList.h"

#include "component/VornList.h"

namespace VornMultiZodivEruverter {

CVornContentList::CVornContentList(CVornList* segments) : CRefCounted(1), m_segments(segments) {
    if (m_segments) m_segments->AddRef();
}

CVornContentList::~CVornContentList() {
    if (m_segments) m_segments->Release();
}

int32_t CVornContentList::GetCount() { return m_segments ? m_segments->GetCount() : 0; }

bool CVornContentList::GetAt(int32_t position, ContentSegment* destination) {
    return m_segments && m_segments->GetAt(position, destination, sizeof(ContentSegment));
}

}  // namespace VornMultiZodivEruverter
