// Where the test media conversion libraries lie, and how a test points the
// component's loader at one of them through the registry.
#ifndef VORN_TESTS_CODECFOLDER_H
#define VORN_TESTS_CODECFOLDER_H

#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "platform/Registry.h"
#include "tests/support/TestCodec.h"
#include "VornConvert.h"
#include "platform/VornString.h"

namespace VornTest {

// The folder of one test library variant ("pcm", "version278", ...).
inline std::string CodecFolder(const std::string& variant) { return std::string(VORN_TEST_CODEC_DIR) + "/" + variant; }

inline const VornCom::VornChar* CodecKey() { return VORN_TEXT("SOFTWARE\\quarn\\shared"); }

// Stores "Lib" under the library's key for the scope, then removes the key.
class RegistryFolder {
public:
    RegistryFolder() = default;
    explicit RegistryFolder(const std::string& folder) { SetString(folder); }
    ~RegistryFolder() { VornPlatform::DeleteMachineKey(CodecKey()); }
    RegistryFolder(const RegistryFolder&) = delete;
    RegistryFolder& operator=(const RegistryFolder&) = delete;

    // With its terminator, as the registry's string values are stored.
    static bool SetString(const std::string& folder, uint32_t type = VornPlatform::kRegSz,
                          const VornCom::VornChar* name = VORN_TEXT("Lib")) {
        const VornPlatform::VornString wide = VornPlatform::FromUtf8(folder);
        return VornPlatform::WriteMachineValue(CodecKey(), name, type, wide.c_str(),
                                               static_cast<uint32_t>((wide.size() + 1) * sizeof(VornCom::VornChar)));
    }
    static bool SetBytes(const void* data, uint32_t size, uint32_t type) {
        return VornPlatform::WriteMachineValue(CodecKey(), VORN_TEXT("Lib"), type, data, size);
    }
};

// The variant name a loaded test library reports, "" for another library.
inline std::string CodecVariant(VornPlatform::ModuleHandle module) {
    auto variant = reinterpret_cast<VornTestCodec::VariantFn>(VornPlatform::FindSymbol(module, "VornTestCodecVariant"));
    return variant ? variant() : "";
}

// Events a loaded test library reports: "manager released", "unloaded".
// Declare it before the objects that own the library, so that it outlives it.
class CodecEvents {
public:
    bool Attach(VornPlatform::ModuleHandle module) {
        auto set = reinterpret_cast<VornTestCodec::SetObserverFn>(
            VornPlatform::FindSymbol(module, "VornTestCodecSetObserver"));
        if (!set) return false;
        set(&CodecEvents::Record, this);
        return true;
    }
    std::vector<std::string> events;

private:
    static void Record(void* context, const char* event) { static_cast<CodecEvents*>(context)->events.push_back(event); }
};

// Keeps the messages a converter tool prints (and the manager's greeting).
class RecordingSink final : public VornMultiZodivEruverter::IMessageSink {
public:
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    uint32_t VORN_STDCALL AddRef() override { return ++references; }
    uint32_t VORN_STDCALL Release() override { return --references; }
    void OnMessage(const VornCom::VornChar* text) override { messages.push_back(VornPlatform::ToUtf8(text)); }

    std::vector<std::string> messages;
    uint32_t references = 1;
};

}  // namespace VornTest

#endif
