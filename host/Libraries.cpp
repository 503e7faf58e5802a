/*
 * Loads the media conversion library and the component, and hands out component objects and opened
 * sources. Load fills the handles, the convert manager and the component's factory in that order,
 * and falls back to Unload on failure, so the object is either complete or empty.
 * CreateComponentObject and OpenSource work on what Load left behind, and OpenSource needs a
 * successful Load first.
 */
#include "host/Libraries.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/VornString.h"

namespace VornHost {
namespace {

std::filesystem::path ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the one added below.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    buffer[length] = '\0';
    return std::filesystem::path(buffer).parent_path();
}

void* OpenLibrary(const char* name, std::string* message) {
    const std::filesystem::path beside = ExecutableFolder() / name;
    void* handle = nullptr;
    if (!beside.empty() && std::filesystem::exists(beside)) handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Reached when no copy lies beside the executable or that copy fails to load; the message then
    // carries the reason of this second attempt.
    if (!handle) handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        *message = std::string("cannot load ") + name + (reason ? std::string(": ") + reason : std::string());
    }
    return handle;
}

}  // namespace

Libraries::~Libraries() { Unload(); }

// The manager's code lives in the conversion library, so it is released before that library is
// closed. Each pointer is nulled, which makes repeated calls from Load and the destructor
// harmless.
void Libraries::Unload() {
    if (m_manager) m_manager->Release();
    m_manager = nullptr;
    m_componentFactory = nullptr;
    if (m_component) dlclose(m_component);
    m_component = nullptr;
    if (m_codec) dlclose(m_codec);
    m_codec = nullptr;
}

bool Libraries::Load(std::string* message) {
    Unload();
    m_codec = OpenLibrary(kVornCodecLibraryName, message);
    if (!m_codec) return false;
    auto version = reinterpret_cast<VornCodecInterfaceVersionFn>(dlsym(m_codec, "GetInterfaceVersion"));
    auto codecFactory = reinterpret_cast<VornCodecCreateObjectFn>(dlsym(m_codec, "CreateObject"));
    // Only the low 16 bits count: a returned 0x00020005 is compared as 5.
    if (!version || !codecFactory || (version() & 0xFFFF) != kConverterInterfaceVersion) {
        *message = std::string(kVornCodecLibraryName) + " is not a media conversion library of version 279";
        Unload();
        return false;
    }
    void* object = nullptr;
    IConvertManager* manager = nullptr;
    if (codecFactory(&CLSID_VornConvertManager, &object) == VornCom::kSOk && object) {
        manager = static_cast<IConvertManager*>(object);
        void* ex5 = nullptr;
        if (manager->QueryInterface(IID_IConvertManagerEx5, &ex5) == VornCom::kSOk) {
            m_manager = static_cast<IConvertManagerEx5*>(ex5);
        }
        // A successful QueryInterface gave m_manager a reference of its own, so the factory's
        // first reference is dropped in either case.
        manager->Release();
    }
    if (!m_manager) {
        *message = "cannot create the convert manager";
        Unload();
        return false;
    }
    m_component = OpenLibrary("libvorn.so", message);
    if (!m_component) {
        Unload();
        return false;
    }
    m_componentFactory = reinterpret_cast<VornCreateObjectFn>(dlsym(m_component, "CreateObject"));
    if (!m_componentFactory) {
        *message = "libvorn.so exports no CreateObject";
        Unload();
        return false;
    }
    return true;
}

void* Libraries::CreateComponentObject(const VornCom::CLSID& classId, VornCom::HResult* result) const {
    void* object = nullptr;
    *result = m_componentFactory ? m_componentFactory(&classId, &object) : VornCom::kEUnexpected;
    // A pointer is passed on only with kSOk; before Load the result is kEUnexpected and the
    // pointer null.
    return *result == VornCom::kSOk ? object : nullptr;
}

IConvertSource* Libraries::OpenSource(const std::string& path, uint32_t option, IZulError** error) const {
    const VornPlatform::VornString wide = VornPlatform::FromUtf8(path);
    IConvertSource* source = nullptr;
    *error = m_manager->OpenSource(wide.c_str(), option, &source, 0);
    // A source delivered together with an error is released here, so the caller never gets both
    // and has only the error object to deal with.
    if (*error && source) {
        source->Release();
        source = nullptr;
    }
    return source;
}

}  // namespace VornHost
