#include "component/VornList.h"

namespace VornMultiZodivEruverter {

CVornList::CVornList(int32_t recordSize) : CRefCounted(1), m_records(recordSize) {}

VornCom::HResult VORN_STDCALL CVornList::QueryInterface(const VornCom::IID&, void** out) {
    return QueryNotImplemented(out);
}

}  // namespace VornMultiZodivEruverter
