/*
 * Maps the key functions onto the Windows registry under HKEY_LOCAL_MACHINE, with the HKEY itself
 * carried in the opaque RegistryKey. A key from OpenMachineKey stays open until CloseKey, while
 * WriteMachineValue opens and closes its own and DeleteMachineKey works by name.
 */
#include "platform/Registry.h"

#include <windows.h>

namespace VornPlatform {

bool OpenMachineKey(const VornCom::VornChar* subKey, RegistryKey* key) {
    if (!subKey || !key) return false;
    HKEY opened = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, subKey, &opened) != ERROR_SUCCESS) return false;
    *key = reinterpret_cast<RegistryKey>(opened);
    return true;
}

bool QueryValue(RegistryKey key, const VornCom::VornChar* name, uint32_t* type, void* data, uint32_t* size) {
    if (!key || !name || !type || !data || !size) return false;
    DWORD valueType = 0;
    // RegQueryValueExW overwrites this with the required size when the buffer is too small; the
    // local copy keeps the caller's size unchanged on failure.
    DWORD byteCount = *size;
    const LONG status = RegQueryValueExW(reinterpret_cast<HKEY>(key), name, nullptr, &valueType,
                                         static_cast<BYTE*>(data), &byteCount);
    if (status != ERROR_SUCCESS) return false;
    *type = valueType;
    *size = byteCount;
    return true;
}

void CloseKey(RegistryKey key) {
    if (key) RegCloseKey(reinterpret_cast<HKEY>(key));
}

bool WriteMachineValue(const VornCom::VornChar* subKey, const VornCom::VornChar* name, uint32_t type,
                       const void* data, uint32_t size) {
    if (!subKey || !name || (!data && size > 0)) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    const LONG status = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
    // Closed before the status is examined, so a refused write does not leak the handle.
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool DeleteMachineKey(const VornCom::VornChar* subKey) {
    if (!subKey) return false;
    return RegDeleteKeyW(HKEY_LOCAL_MACHINE, subKey) == ERROR_SUCCESS;
}

}  // namespace VornPlatform
