// The reference-counting convention shared by the component's objects, and
// the QueryInterface forms they answer with.
#ifndef VORN_COMPONENT_REFCOUNTED_H
#define VORN_COMPONENT_REFCOUNTED_H

#include "VornTypes.h"

namespace VornMultiZodivEruverter {

// Implements AddRef and Release of `Interface`. The count is a plain integer
// (objects are used from one thread at a time); the object deletes itself
// when Release brings it to zero. The virtual destructor takes the table
// slots after those of `Interface`, so the interface's slot order is kept.
template <class Interface>
class CRefCounted : public Interface {
public:
    uint32_t VORN_STDCALL AddRef() override { return static_cast<uint32_t>(++m_refCount); }

    uint32_t VORN_STDCALL Release() override {
        const int32_t count = --m_refCount;
        if (count == 0) delete this;
        return static_cast<uint32_t>(count);
    }

protected:
    explicit CRefCounted(int32_t initialCount) : m_refCount(initialCount) {}
    virtual ~CRefCounted() = default;

    int32_t m_refCount;
};

// "not implemented": kENotImpl for every identifier, out pointer untouched.
inline VornCom::HResult QueryNotImplemented(void**) { return VornCom::kENotImpl; }

// "refuses": kEInvalidArg for a null out pointer, otherwise kENoInterface;
// the out pointer is untouched.
inline VornCom::HResult QueryRefused(void** out) { return out ? VornCom::kENoInterface : VornCom::kEInvalidArg; }

}  // namespace VornMultiZodivEruverter

#endif
