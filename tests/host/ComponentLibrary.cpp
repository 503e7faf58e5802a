#include "ComponentLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace VornTest {

#if defined(_WIN32)
ComponentLibrary::ComponentLibrary() {
    HMODULE module = LoadLibraryA(VORN_COMPONENT_PATH);
    m_module = module;
    if (module) m_factory = reinterpret_cast<VornCreateObjectFn>(GetProcAddress(module, "CreateObject"));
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
