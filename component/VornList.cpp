/*
 * Constructs the list with one reference, owned by its creator.
 */
#include "component/VornList.h"

namespace VornMultiZodivEruverter {

CVornList::CVornList(int32_t recordSize) : CRefCounted(1), m_records(recordSize) {}

}  // namespace VornMultiZodivEruverter
