#include "ComponentLibrary.h"

#if defined(_WIN32)
#include <windows.h>

#include <string>
#else
#include <dlfcn.h>
#endif

namespace VornTest {

#if defined(_WIN32)
ComponentLibrary::ComponentLibrary() {
    // The path as UTF-16, with the separators Windows expects.
    std::wstring path = L"" VORN_COMPONENT_PATH;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    HMODULE module = LoadLibraryW(path.c_str());
    m_module = module;
    // Through void*: FARPROC is a function type of another signature.
    if (module) m_factory = reinterpret_cast<VornCreateObjectFn>(
                    reinterpret_cast<void*>(GetProcAddress(module, "CreateObject")));
}

ComponentLibrary::~ComponentLibrary() {
    if (m_module) FreeLibrary(static_cast<HMODULE>(m_module));
}
#else
ComponentLibrary::ComponentLibrary() {
    m_module = dlopen(VORN_COMPONENT_PATH, RTLD_NOW | RTLD_LOCAL);
    if (m_module) m_factory = reinterpret_cast<VornCreateObjectFn>(dlsym(m_module, "CreateObject"));
}

ComponentLibrary::~ComponentLibrary() {
    if (m_module) dlclose(m_module);
}
#endif

}  // namespace VornTest
