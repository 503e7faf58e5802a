// The two libraries the tool drives: the media conversion library and the
// component. Both are opened with dlopen(RTLD_LOCAL), the conversion library
// first, so that the component's own load of "libuVornCodec.so" by name
// finds the copy already in the process; each CreateObject is looked up in
// its own library's handle and the two never meet.
#ifndef VORN_HOST_HOSTLIBRARIES_H
#define VORN_HOST_HOSTLIBRARIES_H

#include <string>

#include "VornCodec.h"
#include "VornComponent.h"

namespace VornHost {

using namespace VornMultiZodivEruverter;

class Libraries {
public:
    Libraries() = default;
    ~Libraries();
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    // Looks beside the tool's executable first, then in the system's search
    // path. false and a message when a library, an export or the convert
    // manager is missing; the object is then empty.
    bool Load(std::string* message);

    // A component object, or null with the factory's result in *result.
    void* CreateComponentObject(const VornCom::CLSID& classId, VornCom::HResult* result) const;

    // The component's factory and the convert manager, null before Load.
    VornCreateObjectFn ComponentFactory() const { return m_componentFactory; }
    IConvertManagerEx5* Manager() const { return m_manager; }

    // Opens a stream of a file; null and an error object in *error on failure.
    IConvertSource* OpenSource(const std::string& path, uint32_t option, IZulError** error) const;

private:
    void Unload();

    void* m_codec = nullptr;
    void* m_component = nullptr;
    VornCreateObjectFn m_componentFactory = nullptr;
    IConvertManagerEx5* m_manager = nullptr;
};

}  // namespace VornHost

#endif
