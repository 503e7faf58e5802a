/*
 * Implements module loading on dlopen, converting UTF-16 paths to UTF-8 and answering null
 * arguments before the system is called.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <string>

#include "platform/VornString.h"

namespace VornPlatform {

const VornCom::VornChar kConverterLibraryName[] = u"libuVornCodec.so";
const VornCom::VornChar kPathSeparator = u'/';

ModuleHandle LoadModule(const VornCom::VornChar* path) {
    if (!path) return nullptr;
    const std::string utf8 = ToUtf8(path);
    // RTLD_NOW resolves symbols here, so a library with an unresolved function fails to load
    // instead of failing at a later call.
    return dlopen(utf8.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(ModuleHandle module, const char* name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

void UnloadModule(ModuleHandle module) {
    if (module) dlclose(module);
}

}  // namespace VornPlatform
