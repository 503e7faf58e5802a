/*
 * Implements the behaviour shared by properties: one record in storage lent by the derived class,
 * a list of records of the same size, and a state telling whether they count. Values enter and
 * leave as raw byte copies, which IsCompatible guards by matching type and size first. Values from
 * outside make the state SET, while a list closed by a derived Compute makes it DEFAULT; the bag
 * relies on that difference when it recomputes.
 */
#include "properties/Property.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/Format.h"

namespace VornPropertyBag {
namespace {

// The capacity includes the terminator, so it must be at least 1.
void CopyText(VornChar* destination, size_t capacity, const VornChar* text) {
    size_t length = 0;
    while (text[length] && length + 1 < capacity) ++length;
    // A cut must not leave half of a surrogate pair behind.
    if (text[length] && length > 0 && (text[length - 1] & 0xFC00) == 0xD800) --length;
    std::memcpy(destination, text, length * sizeof(VornChar));
    destination[length] = 0;
}

// UNUSED does not count here, so GetValue refuses such a property although the bag's own test lets
// it pass.
bool HasValue(PropertyState state) { return state == PropertyState::SET || state == PropertyState::DEFAULT; }

}  // namespace

CProperty::CProperty(const VornChar* name, const GUID& type, uint32_t size, void* value, bool isList)
    : CRefCounted(0),
      m_value(type, size, value),
      m_count(0),
      m_list(nullptr),
      m_state(PropertyState::UNDEFINED),
      m_kind(PropertyKind::UNDEFINED),
      m_isList(isList) {
    CopyText(m_name, kNameChars, name ? name : VORN_TEXT("unknown"));
    CopyText(m_undefinedText, kUndefinedChars, VORN_TEXT("undefined"));
    m_valueText[0] = 0;
    // The list is created even for a single value, because SetValue looks up the choices of a
    // SELECTABLE property in it.
    if (size > 0 && size <= static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        m_list = new VornMultiZodivEruverter::CDataList(static_cast<int32_t>(size));
    }
}

CProperty::~CProperty() { delete m_list; }

bool CProperty::IsCompatible(IVornPropertyData* data) {
    if (!data || !m_value.GetData()) return false;
    GUID type = GUID();
    GUID own;
    data->GetType(&type);
    m_value.GetType(&own);
    return type == own && data->GetSize() == m_value.GetSize() && data->GetData() != nullptr;
}

const VornChar* CProperty::GetValueText() {
    if (!HasValue(m_state)) return m_undefinedText;
    // Loads the first element over the stored record. If that fails, the text shows whatever the
    // record held before.
    if (m_isList) GetListElement(&m_value, 0);
    return FormatValue(&m_value);
}

const VornChar* CProperty::FormatValue(IVornPropertyData*) { return m_undefinedText; }

// The buffer is shared by all calls on this property, so a returned text lasts only until the next
// one.
const VornChar* CProperty::FormatValueText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    VornPlatform::FormatTextV(m_valueText, kValueTextChars, format, args);
    va_end(args);
    return m_valueText;
}

bool CProperty::GetValue(IVornPropertyData* out) {
    if (!IsCompatible(out) || !HasValue(m_state)) return false;
    std::memcpy(out->GetData(), m_value.GetData(), m_value.GetSize());
    return true;
}

bool CProperty::SetValue(IVornPropertyData* in) {
    if (!IsCompatible(in)) return false;
    if (m_kind == PropertyKind::CONSTANT) return false;
    const uint32_t size = m_value.GetSize();
    // A SELECTABLE property takes only a record equal, byte for byte, to one of its list elements;
    // with an empty list it takes none. The elements are read into a separate block so that a
    // refused value leaves the stored record untouched.
    if (m_kind == PropertyKind::SELECTABLE) {
        void* choice = std::malloc(size);
        if (!choice) return false;
        GUID type;
        CGeneralPropertyData element(*m_value.GetType(&type), size, choice);
        bool found = false;
        const int32_t choices = m_list ? m_list->GetCount() : 0;
        for (int32_t i = 0; i < choices && !found; ++i) {
            if (GetListElement(&element, i)) found = std::memcmp(in->GetData(), choice, in->GetSize()) == 0;
        }
        std::free(choice);
        if (!found) return false;
    }
    std::memcpy(m_value.GetData(), in->GetData(), size);
    m_state = PropertyState::SET;
    return true;
}

bool CProperty::AddListElement(IVornPropertyData* in) {
    if (!IsCompatible(in) || !m_isList || m_kind == PropertyKind::CONSTANT || !m_list) return false;
    if (!m_list->Append(in->GetData(), m_list->GetRecordSize())) return false;
    m_count = m_list->GetCount();
    m_state = PropertyState::SET;
    return true;
}

void CProperty::FinishList() {
    if (m_isList && m_list) m_list->BuildIndex();
}

// Does not ask for m_isList, which lets the choices of a single SELECTABLE property be read too.
bool CProperty::GetListElement(IVornPropertyData* out, int32_t index) {
    if (!IsCompatible(out) || !m_list) return false;
    return m_list->GetAt(index, out->GetData(), m_list->GetRecordSize());
}

bool CProperty::Compute(IVornPropertyBag*) { return true; }

// The stored record keeps its bytes, but the UNDEFINED state hides them from GetValue.
void CProperty::Reset() {
    m_state = PropertyState::UNDEFINED;
    if (m_list) m_list->Clear();
    m_count = 0;
}

void CProperty::ClearList() {
    if (m_list) m_list->Clear();
    m_count = 0;
}

// m_count stays as it was until CloseComputedList takes it from the list.
bool CProperty::AppendToList(const void* record) { return m_list && m_list->Append(record, m_list->GetRecordSize()); }

void CProperty::CloseComputedList() {
    if (m_list) {
        m_list->BuildIndex();
        m_count = m_list->GetCount();
    } else {
        m_count = 0;
    }
    m_state = PropertyState::DEFAULT;
}

}  // namespace VornPropertyBag
