// The converter tool: holds the loaded media conversion library and the
// convert manager made by it.
#ifndef VORN_CONVERTER_KACONTOOL_H
#define VORN_CONVERTER_KACONTOOL_H

#include "platform/DynamicLibrary.h"
#include "component/RefCounted.h"
#include "VornConvert.h"

namespace VornMultiZodivEruverter {

// QueryInterface answers kENotImpl, *out untouched. Slots: QueryInterface,
// AddRef, Release, then the virtual destructor (two slots under the Itanium
// C++ ABI).
class CKaConTool : public CRefCounted<VornCom::IUnknown, QueryNotImplemented> {
public:
    // Empty, reference count 1 (the tool is a member of its owner).
    CKaConTool();
    // Releases the manager, then unloads the library, then releases the sink.
    ~CKaConTool() override;
    CKaConTool(const CKaConTool&) = delete;
    CKaConTool& operator=(const CKaConTool&) = delete;

    // Drops the current manager and library, then tries the library found by
    // name and then the one in the registry folder. true when a library of
    // the right interface version is loaded and its convert manager is held;
    // false leaves the tool empty.
    bool Load();
    // Checks the version of `module` and makes the convert manager. false
    // (nothing held but the module itself) when the module is null, lacks an
    // export, has another version or makes no manager.
    bool AttachLibrary(VornPlatform::ModuleHandle module);

    // Formats the message and hands it to the message sink; without a sink
    // nothing happens. The format is a printf format; strings are UTF-8.
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    void Print(const char* format, ...);

    // Installs a receiver of the tool's messages (one reference taken; null
    // removes it). The component itself never installs one.
    void SetMessageSink(IMessageSink* sink);

    IConvertManager* Manager() const { return m_manager; }
    VornPlatform::ModuleHandle Module() const { return m_module; }

private:
    void Unload();

    IConvertManager* m_manager;
    IMessageSink* m_sink;
    VornPlatform::ModuleHandle m_module;
    VornConverterCreateFn m_createObject;
};

}  // namespace VornMultiZodivEruverter

#endif
