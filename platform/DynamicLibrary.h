// Run-time loading of shared libraries, and the file name of the host's media
// conversion library on this platform.
#ifndef VORN_PLATFORM_DYNAMICLIBRARY_H
#define VORN_PLATFORM_DYNAMICLIBRARY_H

#include "VornTypes.h"

namespace VornPlatform {

typedef void* ModuleHandle;

// "uVornCodec.dll" on Windows, "libuVornCodec.so" elsewhere.
extern const VornCom::VornChar kConverterLibraryName[];
// The separator put between a folder and a file name.
extern const VornCom::VornChar kPathSeparator;

// LoadLibraryW on Windows; dlopen with RTLD_NOW | RTLD_LOCAL elsewhere, so
// that the library's symbols never take the place of the component's own. A
// bare file name is searched along the system's library search path. Null
// when the library cannot be loaded (or the path is null).
ModuleHandle LoadModule(const VornCom::VornChar* path);

// GetProcAddress / dlsym. Null when the module or the name is null or the
// symbol is missing.
void* FindSymbol(ModuleHandle module, const char* name);

// FreeLibrary / dlclose. Null is ignored.
void UnloadModule(ModuleHandle module);

}  // namespace VornPlatform

#endif
