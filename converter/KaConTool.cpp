/*
 * Loads the conversion library, checks that its interface fits and holds the convert manager it
 * creates. Load tries two places in turn and passes each module to AttachLibrary; Unload undoes
 * either a finished or a half-done attempt. Progress and failures are reported through Print to an
 * optional message sink.
 */
#include "converter/KaConTool.h"

#include <cstdarg>

#include "platform/Format.h"
#include "platform/VornString.h"
#include "converter/ZulLoader.h"

namespace VornMultiZodivEruverter {
namespace {

// Messages are cut at 1024 characters, as the system's formatter does.
constexpr size_t kMessageCapacity = 1025;

}  // namespace

CKaConTool::CKaConTool()
    : CRefCounted(1), m_manager(nullptr), m_sink(nullptr), m_module(nullptr),
      m_createObject(nullptr) {}

CKaConTool::~CKaConTool() {
    // The manager was handed the sink, so it goes before the sink's reference is dropped.
    Unload();
    if (m_sink) {
        m_sink->Release();
        m_sink = nullptr;
    }
}

void CKaConTool::Unload() {
    // The manager's code lives in the library: release it first.
    if (m_manager) {
        m_manager->Release();
        m_manager = nullptr;
    }
    if (m_module) {
        VornPlatform::UnloadModule(m_module);
        m_module = nullptr;
    }
    // The pointer leads into the library and is useless once that is unloaded.
    m_createObject = nullptr;
}

bool CKaConTool::Load() {
    Unload();
    Print("Load Dll [%s]", VornPlatform::ToUtf8(VornPlatform::kConverterLibraryName).c_str());
    for (int attempt = 0; attempt < 2; ++attempt) {
        CZulLoader loader;
        m_module = loader.LoadModule(attempt);
        if (!m_module) continue;
        if (AttachLibrary(m_module)) return true;
        // A module that loaded but was rejected is dropped here, so the second place is tried for
        // a wrong version too, not only for a missing file.
        Unload();
    }
    return false;
}

bool CKaConTool::AttachLibrary(VornPlatform::ModuleHandle module) {
    if (!module) return false;
    auto version = reinterpret_cast<VornConverterVersionFn>(VornPlatform::FindSymbol(module, "GetInterfaceVersion"));
    if (!version) {
        Print("cannot get proc address");
        return false;
    }
    // Only the low 16 bits count: 0x30005 is taken as version 5.
    if ((version() & 0xFFFF) != kConverterInterfaceVersion) {
        const int found = static_cast<int16_t>(version() & 0xFFFF);
        Print("Invalid interface version: %d / %d \n", kConverterInterfaceVersion, found);
        return false;
    }
    m_createObject = reinterpret_cast<VornConverterCreateFn>(VornPlatform::FindSymbol(module, "CreateObject"));
    if (!m_createObject) {
        Print("cannot get create object pointer \n");
        return false;
    }
    // An object that a failing CreateObject stores is not ours to keep: only a
    // successful call hands over a manager.
    void* created = nullptr;
    if (m_createObject(&CLSID_VornConvertManager, &created) == 0 && created) {
        m_manager = static_cast<IConvertManager*>(created);
        // The manager gets the sink installed at this moment, possibly null; one set later reaches
        // it only with the next Load.
        m_manager->SetMessageSink(m_sink);
        return true;
    }
    Print("Cannot create convert manager\n");
    return false;
}

void CKaConTool::Print(const char* format, ...) {
    if (!m_sink) return;
    VornChar message[kMessageCapacity];
    std::va_list args;
    va_start(args, format);
    VornPlatform::FormatTextV(message, kMessageCapacity, format, args);
    va_end(args);
    m_sink->OnMessage(message);
}

void CKaConTool::SetMessageSink(IMessageSink* sink) {
    // The new reference is taken before the old one is dropped, so installing the same sink again
    // cannot destroy it.
    if (sink) sink->AddRef();
    if (m_sink) m_sink->Release();
    m_sink = sink;
}

}  // namespace VornMultiZodivEruverter
