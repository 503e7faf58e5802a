/*
 * Loads the conversion library from one of two places, chosen by the attempt number that
 * CKaConTool::Load counts up: the plain file name first, then a folder read from the registry.
 */
#include "converter/ZulLoader.h"

#include "converter/KaPathInfo.h"
#include "platform/Registry.h"
#include "platform/VornString.h"

namespace VornMultiZodivEruverter {
namespace {

using VornCom::VornChar;

const VornChar kKey[] = VORN_TEXT("SOFTWARE\\quarn\\shared");
const VornChar kValue[] = VORN_TEXT("Lib");

VornPlatform::ModuleHandle LoadFromRegistryFolder() {
    VornPlatform::RegistryKey key = nullptr;
    if (!VornPlatform::OpenMachineKey(kKey, &key)) return nullptr;
    CKaPathInfo info;
    uint32_t type = 0;
    // In bytes, not characters; after the query it holds the length of the stored value.
    uint32_t size = sizeof info.path;
    const bool found = VornPlatform::QueryValue(key, kValue, &type, info.path, &size);
    // Closed before the result is judged, so no return below leaves the key open.
    VornPlatform::CloseKey(key);
    if (!found || type != VornPlatform::kRegSz) return nullptr;

    // The stored string need not carry its terminator.
    const size_t stored = size / sizeof(VornChar);
    // A value of 20 bytes is ended at index 10; one that fills all 520 bytes loses its last
    // character to the terminator.
    info.path[stored < CKaPathInfo::kCapacity ? stored : CKaPathInfo::kCapacity - 1] = 0;
    VornPlatform::VornString path(info.path);
    if (path.size() + 1 < static_cast<size_t>(CKaPathInfo::kCapacity)) path.push_back(VornPlatform::kPathSeparator);
    path += VornPlatform::kConverterLibraryName;
    return VornPlatform::LoadModule(path.c_str());
}

}  // namespace

VornPlatform::ModuleHandle CZulLoader::LoadModule(int attempt) {
    switch (attempt) {
        case 0:
            return VornPlatform::LoadModule(VornPlatform::kConverterLibraryName);
        case 1:
            return LoadFromRegistryFolder();
        default:
            return nullptr;
    }
}

}  // namespace VornMultiZodivEruverter
