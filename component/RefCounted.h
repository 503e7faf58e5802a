// The reference-counting base of the component's objects (and of the media
// conversion library's, which compiles its own copy of this header), and the
// QueryInterface forms they answer with.
#ifndef VORN_COMPONENT_REFCOUNTED_H
#define VORN_COMPONENT_REFCOUNTED_H

#include <cstdint>

#include "VornTypes.h"

namespace VornMultiZodivEruverter {

// When Release destroys the object.
enum class ReleaseAt {
    Zero,         // when the count reaches 0; answers the count
    ZeroOrBelow,  // when the count reaches 0 or less (an object created with no
                  // reference and owned directly); answers 0 once destroyed
};

// QueryInterface forms, chosen by the object's class. Each is a type with
// `static HResult Answer(Object* self, const IID& iid, void** out)`, where
// Object is the class's CRefCounted base.

// "not implemented": kENotImpl for every identifier, out pointer untouched.
struct QueryNotImplemented {
    template <class Object>
    static VornCom::HResult Answer(Object*, const VornCom::IID&, void**) {
        return VornCom::kENotImpl;
    }
};

// "refuses": kEInvalidArg for a null out pointer, otherwise kENoInterface;
// the out pointer is untouched.
struct QueryRefused {
    template <class Object>
    static VornCom::HResult Answer(Object*, const VornCom::IID&, void** out) {
        return out ? VornCom::kENoInterface : VornCom::kEInvalidArg;
    }
};

// What a refused identifier leaves in the out pointer.
enum class OnRefusal { KeepOut, ClearOut };

// Answers the identifiers of `Table` (a type with
// `static bool Has(const IID& iid)`) with the object's interface pointer and
// one more reference; kEInvalidArg for a null out pointer, kENoInterface
// otherwise.
template <class Table, OnRefusal refusal = OnRefusal::KeepOut>
struct QueryTable {
    template <class Object>
    static VornCom::HResult Answer(Object* self, const VornCom::IID& iid, void** out) {
        if (!out) return VornCom::kEInvalidArg;
        if (!Table::Has(iid)) {
            if (refusal == OnRefusal::ClearOut) *out = nullptr;
            return VornCom::kENoInterface;
        }
        *out = static_cast<typename Object::InterfaceType*>(self);
        self->AddRef();
        return VornCom::kSOk;
    }
};

// The table of an object that answers IID_IUnknown only.
struct UnknownOnly {
    static bool Has(const VornCom::IID& iid) { return iid == VornCom::IID_IUnknown; }
};

// Implements QueryInterface (by `Query`), AddRef and Release of `Interface`.
// The count is a plain integer for objects used from one thread at a time;
// `Count` may be an atomic for objects shared between threads. The virtual
// destructor takes the table slots after those of `Interface` (or overrides
// the interface's own), so the interface's slot order is kept. A class that
// answers QueryInterface itself overrides it.
template <class Interface, class Query = QueryRefused, ReleaseAt release = ReleaseAt::Zero, class Count = int32_t>
class CRefCounted : public Interface {
public:
    using InterfaceType = Interface;

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override {
        return Query::Answer(this, iid, out);
    }

    uint32_t VORN_STDCALL AddRef() override { return static_cast<uint32_t>(++m_refCount); }

    uint32_t VORN_STDCALL Release() override {
        const auto count = --m_refCount;
        if (release == ReleaseAt::ZeroOrBelow) {
            if (count > 0) return static_cast<uint32_t>(count);
            delete this;
            return 0;
        }
        if (count == 0) delete this;
        return static_cast<uint32_t>(count);
    }

protected:
    explicit CRefCounted(int32_t initialCount) : m_refCount(initialCount) {}
    virtual ~CRefCounted() = default;

    Count m_refCount;
};

}  // namespace VornMultiZodivEruverter

#endif
