/*
 * Loads a shared library, looks up its CreateObject export and unloads the library on destruction.
 * A failed load or lookup leaves the factory null and raises no error. Objects made by the factory
 * must be released before the ComponentLibrary goes, since their code lies in the library.
 */
#include "tests/support/ComponentLibrary.h"

#include <gtest/gtest.h>

#include "tests/support/FakeSource.h"
#include "tests/support/SegmentReader.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace VornTest {

ComponentLibrary::ComponentLibrary() : ComponentLibrary(std::filesystem::u8path(VORN_COMPONENT_PATH)) {}

#if defined(_WIN32)
ComponentLibrary::ComponentLibrary(std::filesystem::path path) {
    // UTF-16, with the separators Windows expects.
    HMODULE module = LoadLibraryW(path.make_preferred().c_str());
    m_module = module;
    // Through void*: FARPROC is a function type of another signature.
    if (module) m_factory = reinterpret_cast<VornCreateObjectFn>(
                    reinterpret_cast<void*>(GetProcAddress(module, "CreateObject")));
}

ComponentLibrary::~ComponentLibrary() {
    if (m_module) FreeLibrary(static_cast<HMODULE>(m_module));
}
#else
ComponentLibrary::ComponentLibrary(std::filesystem::path path) {
    // RTLD_NOW makes an unresolved symbol fail the load here and not a later call.
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module) m_factory = reinterpret_cast<VornCreateObjectFn>(dlsym(m_module, "CreateObject"));
}

ComponentLibrary::~ComponentLibrary() {
    if (m_module) dlclose(m_module);
}
#endif

std::vector<ContentSegment> Segments(IVornContentFinder* finder, int32_t mode) {
    IVornContentList* list = nullptr;
    EXPECT_EQ(Describe(finder->GetContent(finder->GetDefaultParameter(), mode, &list)), "ok");
    std::vector<ContentSegment> segments;
    // EXPECT_EQ does not end the function, so a failed call can arrive here without a list.
    if (!list) return segments;
    segments = ReadSegments(list);
    // Zero proves that this was the last reference to the list.
    EXPECT_EQ(list->Release(), 0u);
    return segments;
}

}  // namespace VornTest
