// The registry under HKEY_LOCAL_MACHINE: the system's registry on Windows;
// elsewhere a small in-process store of keys and typed values that a host
// (or a test) fills before the component reads it. Key and value names are
// compared without regard to ASCII case, as the Windows registry does.
#ifndef VORN_PLATFORM_REGISTRY_H
#define VORN_PLATFORM_REGISTRY_H

#include <cstdint>

#include "VornTypes.h"

namespace VornPlatform {

typedef void* RegistryKey;

// Value types, with the Windows registry's numbers.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

// RegOpenKeyW(HKEY_LOCAL_MACHINE, subKey). false, *key untouched, when the key
// does not exist or an argument is null.
bool OpenMachineKey(const VornCom::VornChar* subKey, RegistryKey* key);

// RegQueryValueExW. On entry *size is the capacity of data in bytes; on
// success *type is the value's type, *size the number of bytes copied, and
// true is returned. false when the value is missing or does not fit (nothing
// is copied then) or an argument is null. A string value is copied as stored:
// its terminator is only there when the writer stored one.
bool QueryValue(RegistryKey key, const VornCom::VornChar* name, uint32_t* type, void* data, uint32_t* size);

// RegCloseKey. Null is ignored.
void CloseKey(RegistryKey key);

// Creates subKey as needed and stores the value (replacing one of the same
// name). false when the registry refuses.
bool WriteMachineValue(const VornCom::VornChar* subKey, const VornCom::VornChar* name, uint32_t type,
                       const void* data, uint32_t size);

// Removes subKey with its values; its subkeys must have been removed first.
// false when there was no such key or the registry refuses.
bool DeleteMachineKey(const VornCom::VornChar* subKey);

}  // namespace VornPlatform

#endif
