/*
 * Implements module loading on LoadLibraryW, carrying the HMODULE through the opaque ModuleHandle
 * and casting it back for lookup and release.
 */
#include "platform/DynamicLibrary.h"

#include <windows.h>

namespace VornPlatform {

const VornCom::VornChar kConverterLibraryName[] = L"uVornCodec.dll";
const VornCom::VornChar kPathSeparator = L'\\';

ModuleHandle LoadModule(const VornCom::VornChar* path) {
    if (!path) return nullptr;
    return reinterpret_cast<ModuleHandle>(LoadLibraryW(path));
}

void* FindSymbol(ModuleHandle module, const char* name) {
    if (!module || !name) return nullptr;
    // The symbol name stays narrow because GetProcAddress has no wide form.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(ModuleHandle module) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace VornPlatform
