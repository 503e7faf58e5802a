// The interface boundary: no exception of the standard library (an
// allocation that failed, a container past its size) reaches the host.
#ifndef VORN_COMPONENT_BOUNDARY_H
#define VORN_COMPONENT_BOUNDARY_H

#include <exception>

#include "component/ZulError.h"
#include "VornTypes.h"

namespace VornMultiZodivEruverter {

// body() returning an HResult; kEOutOfMemory when it throws.
template <class Body>
VornCom::HResult GuardResult(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        return VornCom::kEOutOfMemory;
    }
}

// body() returning an error object; an ErrNoResource error of `source` when
// it throws.
template <class Body>
IZulError* GuardError(const VornChar* source, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception&) {
        return MakeError(ErrNoResource, source, VORN_TEXT("out of memory"));
    }
}

// body() returning nothing; an exception ends it silently.
template <class Body>
void GuardVoid(Body&& body) noexcept {
    try {
        body();
    } catch (const std::exception&) {
    }
}

}  // namespace VornMultiZodivEruverter

#endif
