// Loads the component's shared library as a host does and finds its factory.
#ifndef VORN_TESTS_COMPONENTLIBRARY_H
#define VORN_TESTS_COMPONENTLIBRARY_H

#include <filesystem>

#include <vector>

#include "VornComponent.h"

namespace VornTest {

class ComponentLibrary {
public:
    // The library of this build (VORN_COMPONENT_PATH, UTF-8).
    ComponentLibrary();
    // The library at `path` (LoadLibraryW with the UTF-16 path on Windows).
    explicit ComponentLibrary(std::filesystem::path path);
    ~ComponentLibrary();
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

    // Null when the library or its export could not be found.
    VornCreateObjectFn Factory() const { return m_factory; }

    template <class Interface>
    Interface* Create(const VornCom::CLSID& classId) const {
        void* object = nullptr;
        if (!m_factory || m_factory(&classId, &object) != VornCom::kSOk) return nullptr;
        return static_cast<Interface*>(object);
    }

private:
    void* m_module = nullptr;
    VornCreateObjectFn m_factory = nullptr;
};

// The content segments of `finder` at its default sensitivity, read through
// the content list it hands out (which is released afterwards).
std::vector<VornMultiZodivEruverter::ContentSegment> Segments(VornMultiZodivEruverter::IVornContentFinder* finder,
                                                              int32_t mode);

}  // namespace VornTest

#endif
