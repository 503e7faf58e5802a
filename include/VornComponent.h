// Everything a host needs to use the component: the factory, the error
// object, the finder and its records, the source, sample and progress
// interfaces, the stream format records, the property bag with its records
// and the identifiers.
//
// A host loads the library, looks up CreateObject and asks it for an object
// by class identifier:
//
//   IVornContentFinder* finder = nullptr;
//   CreateObject(&CLSID_VornContentFinder, reinterpret_cast<void**>(&finder));
#ifndef VORN_COMPONENT_H
#define VORN_COMPONENT_H

#include "VornAnalyzer.h"
#include "VornBeat.h"
#include "VornConvert.h"
#include "VornError.h"
#include "VornFinder.h"
#include "VornIdentifiers.h"
#include "VornMedia.h"
#include "VornPropertyBag.h"
#include "VornTypes.h"

#if defined(VORN_BUILDING_COMPONENT)
#if defined(_WIN32)
#define VORN_API
#else
#define VORN_API __attribute__((visibility("default")))
#endif
#else
#define VORN_API
#endif

extern "C" {

// Creates a new object of the class `classId` and stores it, with one
// reference for the caller, in *object. Returns kSOk; kEInvalidArg when an
// argument is null (nothing written); kENoInterface for an unknown class and
// kEOutOfMemory when the object cannot be made (*object set to null).
VORN_API VornCom::HResult VORN_STDCALL CreateObject(const VornCom::CLSID* classId, void** object);

typedef VornCom::HResult(VORN_STDCALL* VornCreateObjectFn)(const VornCom::CLSID* classId, void** object);
}

#endif
