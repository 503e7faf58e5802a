/*
 * Keeps a set of properties consistent and finds them by record type. A value set from outside
 * goes to its property and then starts an Update, which climbs to the topmost bag and works back
 * down: each bag settles its own properties, updates its children and settles again. Settling
 * calls Compute repeatedly until no state changes. The scratch block, which must hold the largest
 * record before settling starts, keeps a value given from outside while its property computes.
 */
#include "properties/PropertyBag.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "properties/PropertyData.h"

namespace VornPropertyBag {
namespace {

// UNUSED counts as settled here, so such a property does not keep the bag from being complete.
bool HasValues(PropertyState state) {
    return state == PropertyState::UNUSED || state == PropertyState::SET || state == PropertyState::DEFAULT;
}

}  // namespace

CPropertyBag::CPropertyBag()
    : CRefCounted(0),
      m_properties(),
      m_propertyCount(0),
      m_cachedIndex(-1),
      m_cachedType(),
      m_scratch(nullptr),
      m_childCount(0),
      m_scratchCapacity(0),
      m_children(nullptr),
      m_parent(nullptr),
      m_mark(0),
      m_childCapacity(0) {
    static const char kError[] = "Error";
    // The size includes the terminator, so the copied text ends with a zero.
    for (size_t i = 0; i < sizeof kError; ++i) m_errorText[i] = static_cast<VornChar>(kError[i]);
}

// Gives back the references taken by AddProperty and AddChild. The parent is only forgotten, since
// SetParent takes no reference on it.
CPropertyBag::~CPropertyBag() {
    for (int32_t i = 0; i < m_propertyCount; ++i) {
        if (m_properties[i]) m_properties[i]->Release();
        m_properties[i] = nullptr;
    }
    std::free(m_scratch);
    m_scratch = nullptr;
    for (int32_t i = 0; i < m_childCount; ++i) {
        if (m_children[i]) m_children[i]->Release();
        m_children[i] = nullptr;
    }
    std::free(m_children);
    m_children = nullptr;
    m_childCount = 0;
    m_parent = nullptr;
}

int32_t CPropertyBag::Lookup(const GUID& type) const {
    // The cache is filled by GetPropertyId, so asking for an identifier by index and then querying
    // by it needs no scan. The index stays right because properties are only appended, never moved
    // or removed, while the bag lives.
    if (type == m_cachedType) return m_cachedIndex;
    for (int32_t i = 0; i < m_propertyCount; ++i) {
        if (!m_properties[i]) continue;
        GUID own = GUID();
        m_properties[i]->GetTypeId(&own);
        if (own == type) return i;
    }
    return -1;
}

IVornProperty* CPropertyBag::Find(const GUID& type) const {
    const int32_t index = Lookup(type);
    if (index < 0 || index >= m_propertyCount) return nullptr;
    return m_properties[index];
}

IVornProperty* CPropertyBag::Find(IVornPropertyData* data) const {
    if (!data) return nullptr;
    GUID type = GUID();
    data->GetType(&type);
    return Find(type);
}

// The property is stored before it computes, so its Compute can already find it, and those added
// earlier, through this bag. Properties added later are not there yet; a dependence on them is
// resolved by a later Update.
bool CPropertyBag::AddProperty(IVornProperty* property) {
    if (!property || m_propertyCount >= kMaxProperties) return false;
    m_properties[m_propertyCount++] = property;
    property->AddRef();
    if (!ReserveScratch(property->GetDataSize())) return false;
    property->Compute(this);
    return true;
}

// Grows only, and does not keep the old contents: with 16 bytes held, a request for 40 frees them
// and allocates anew, and a later one for 24 returns at once. After a failure the capacity is 0,
// so the next request tries again.
bool CPropertyBag::ReserveScratch(uint32_t size) {
    if (size <= static_cast<uint32_t>(m_scratchCapacity)) return true;
    std::free(m_scratch);
    m_scratch = nullptr;
    m_scratchCapacity = 0;
    // The capacity is a 32-bit signed count: a larger record cannot be held.
    if (size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
    m_scratch = static_cast<uint8_t*>(std::malloc(size));
    if (!m_scratch) return false;
    m_scratchCapacity = static_cast<int32_t>(size);
    return true;
}

uint32_t CPropertyBag::GetDataSize(GUID type) {
    IVornProperty* property = Find(type);
    return property ? property->GetDataSize() : 0;
}

int32_t CPropertyBag::GetValueCount(GUID type) {
    IVornProperty* property = Find(type);
    if (!property || !HasValues(property->GetState())) return 0;
    return property->IsList() ? property->GetCount() : 1;
}

bool CPropertyBag::GetValue(IVornPropertyData* out, int32_t index) {
    IVornProperty* property = Find(out);
    if (!property || !HasValues(property->GetState())) return false;
    // The index picks an element of a list; a single value answers only to index 0.
    if (property->IsList()) return property->GetListElement(out, index);
    if (index != 0) return false;
    return property->GetValue(out);
}

GUID* CPropertyBag::GetPropertyId(GUID* type, int32_t index) {
    if (!type) return nullptr;
    // A bad index gives a cleared identifier and leaves the cache as it was.
    if (index < 0 || index >= m_propertyCount || !m_properties[index]) {
        *type = GUID();
        return type;
    }
    m_properties[index]->GetTypeId(type);
    m_cachedIndex = index;
    m_cachedType = *type;
    return type;
}

const VornChar* CPropertyBag::GetPropertyName(GUID type) {
    IVornProperty* property = Find(type);
    return property ? property->GetName() : m_errorText;
}

const VornChar* CPropertyBag::GetPropertyValueText(GUID type) {
    IVornProperty* property = Find(type);
    return property ? property->GetValueText() : m_errorText;
}

const VornChar* CPropertyBag::FormatValue(IVornPropertyData* data) {
    IVornProperty* property = Find(data);
    return property ? property->FormatValue(data) : m_errorText;
}

PropertyState CPropertyBag::GetPropertyState(GUID type) {
    IVornProperty* property = Find(type);
    return property ? property->GetState() : PropertyState::UNDEFINED;
}

PropertyKind CPropertyBag::GetPropertyKind(GUID type) {
    IVornProperty* property = Find(type);
    return property ? property->GetKind() : PropertyKind::UNDEFINED;
}

bool CPropertyBag::IsPropertyList(GUID type) {
    IVornProperty* property = Find(type);
    return property && property->IsList();
}

int32_t CPropertyBag::GetElementCount(GUID type) {
    IVornProperty* property = Find(type);
    return property ? property->GetCount() : 0;
}

// Reads the choices, not the chosen value, so the state is not asked and choices can be listed
// before one is set.
bool CPropertyBag::GetSelectableValue(IVornPropertyData* out, int32_t index) {
    IVornProperty* property = Find(out);
    if (!property || property->GetKind() != PropertyKind::SELECTABLE) return false;
    return property->GetListElement(out, index);
}

void CPropertyBag::ResetProperty(GUID type) {
    IVornProperty* property = Find(type);
    if (!property) return;
    property->Reset();
    // Starts at the topmost bag, because properties in other bags may depend on the one just
    // reset.
    Update(true);
}

// Resets this bag and those below it but runs no Update; the caller has to start one to have
// values computed again.
void CPropertyBag::ResetAll() {
    for (int32_t i = 0; i < m_propertyCount; ++i) {
        if (m_properties[i]) m_properties[i]->Reset();
    }
    for (int32_t i = 0; i < m_childCount; ++i) {
        if (m_children[i]) m_children[i]->ResetAll();
    }
}

// Looks at this bag's own properties only, not at its children; an empty bag is complete.
bool CPropertyBag::IsComplete() {
    for (int32_t i = 0; i < m_propertyCount; ++i) {
        if (m_properties[i] && !HasValues(m_properties[i]->GetState())) return false;
    }
    return true;
}

// Adds no reference for the caller; the bag keeps its own.
IVornPropertyBag* CPropertyBag::GetChild(int32_t index) {
    if (index < 0 || index >= m_childCount) return nullptr;
    return m_children[index];
}

bool CPropertyBag::Update(bool fromRoot) {
    // Hands the call up until a bag without a parent does the work; the way down passes false, or
    // each child would climb back up.
    if (fromRoot && m_parent) return m_parent->Update(true);
    uint32_t largest = 0;
    for (int32_t i = 0; i < m_propertyCount; ++i) {
        if (!m_properties[i]) continue;
        const uint32_t size = m_properties[i]->GetDataSize();
        if (size > largest) largest = size;
    }
    // Sized for the largest record before anything computes, since Settle saves values there
    // without checking its size.
    if (!ReserveScratch(largest)) return false;
    Settle();
    for (int32_t i = 0; i < m_childCount; ++i) {
        if (m_children[i]) m_children[i]->Update(false);
    }
    // The second round lets this bag's properties take up what the children have just computed.
    Settle();
    return true;
}

void CPropertyBag::Settle() {
    bool changed = true;
    // Each pass can settle properties whose inputs became ready in the one before. If A needs B
    // and B needs C, stored in that order, pass 1 settles C, pass 2 B and pass 3 A, which is the
    // limit for three properties. Only a changed state asks for another pass, and the limit ends
    // the loop if states keep changing.
    for (int32_t pass = 0; changed && pass < m_propertyCount; ++pass) {
        changed = false;
        for (int32_t i = 0; i < m_propertyCount; ++i) {
            IVornProperty* property = m_properties[i];
            if (!property) continue;
            const PropertyState before = property->GetState();
            // Lists filled from outside are never recomputed.
            if (before == PropertyState::SET && property->IsList()) continue;
            if (before != PropertyState::SET) {
                property->Compute(this);
            } else {
                // A single value given from outside survives its property's Compute.
                GUID type = GUID();
                property->GetTypeId(&type);
                CGeneralPropertyData saved(type, property->GetDataSize(), m_scratch);
                const bool kept = property->GetValue(&saved);
                property->Compute(this);
                // Puts the given value and the SET state back. A SELECTABLE property refuses it if
                // Compute has dropped it from the choices, and then keeps what it computed.
                if (kept) property->SetValue(&saved);
            }
            if (property->GetState() != before) changed = true;
        }
    }
}

bool CPropertyBag::SetValue(IVornPropertyData* in) {
    IVornProperty* property = Find(in);
    if (!property || property->GetKind() == PropertyKind::CONSTANT || property->IsList()) return false;
    if (!property->SetValue(in)) return false;
    // The value is already stored here, so false can also mean that the Update failed.
    return Update(true);
}

// Runs no Update, so many elements can be added in a row; dependent properties see them at the
// next one.
bool CPropertyBag::AddListValue(IVornPropertyData* in) {
    IVornProperty* property = Find(in);
    if (!property || !property->IsList()) return false;
    return property->AddListElement(in);
}

// Takes a reference but does not call SetParent. Until the caller does, an Update from the child's
// root does not reach this bag.
int32_t CPropertyBag::AddChild(IVornPropertyBag* child) {
    if (!child) return -1;
    if (m_childCount == std::numeric_limits<int32_t>::max()) return -1;
    if (m_childCount >= m_childCapacity) {
        // Starts at 5 and grows by half: 5, 7, 10, 15. The 64-bit arithmetic keeps the product
        // from overflowing before it is limited.
        int64_t capacity = m_children ? static_cast<int64_t>(m_childCapacity) * 3 / 2 : 5;
        if (capacity <= m_childCount) capacity = static_cast<int64_t>(m_childCount) + 1;
        if (capacity > std::numeric_limits<int32_t>::max()) capacity = std::numeric_limits<int32_t>::max();
        if (static_cast<uint64_t>(capacity) > std::numeric_limits<size_t>::max() / sizeof(IVornPropertyBag*)) {
            return -1;
        }
        auto* grown = static_cast<IVornPropertyBag**>(
            std::realloc(m_children, static_cast<size_t>(capacity) * sizeof(IVornPropertyBag*)));
        // When realloc fails the old array is still valid, so the members change only after this
        // test.
        if (!grown) return -1;
        for (int64_t i = m_childCapacity; i < capacity; ++i) grown[i] = nullptr;
        m_children = grown;
        m_childCapacity = static_cast<int32_t>(capacity);
    }
    m_children[m_childCount] = child;
    child->AddRef();
    return m_childCount++;
}

// Touches this property alone; those that depend on it keep their values until the next Update.
void CPropertyBag::Recompute(GUID type) {
    IVornProperty* property = Find(type);
    if (!property) return;
    property->Reset();
    property->Compute(this);
}

void CPropertyBag::FinishList(GUID type) {
    IVornProperty* property = Find(type);
    if (property) property->FinishList();
}

}  // namespace VornPropertyBag
