/*
 * Keeps an in-process map from folded key names to maps of folded value names. An open key is a
 * heap copy of its name, not a pointer into the store, so QueryValue looks the key up each time
 * and returns false once it has been deleted. A successful open needs one CloseKey to free that
 * copy.
 */
#include "platform/Registry.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/VornString.h"

namespace VornPlatform {
namespace {

struct Value {
    uint32_t type;
    std::vector<uint8_t> bytes;
};

typedef std::map<VornString, Value> Values;

VornString Folded(const VornCom::VornChar* text) {
    VornString folded;
    for (; *text; ++text) {
        const VornCom::VornChar c = *text;
        // Only A to Z change: Q (0x51) becomes 0x51 - 0x41 + 0x61 = 0x71, which is q. Other units
        // must match exactly.
        folded.push_back(c >= u'A' && c <= u'Z' ? static_cast<VornCom::VornChar>(c - u'A' + u'a') : c);
    }
    return folded;
}

// The store of the process. Keys are held by their folded full names.
std::map<VornString, Values>& Store() {
    // Constructed at the first call, so code running during static initialization can already
    // store values.
    static std::map<VornString, Values> store;
    return store;
}

}  // namespace

bool OpenMachineKey(const VornCom::VornChar* subKey, RegistryKey* key) {
    if (!subKey || !key) return false;
    VornString name = Folded(subKey);
    if (Store().find(name) == Store().end()) return false;
    *key = new VornString(std::move(name));
    return true;
}

bool QueryValue(RegistryKey key, const VornCom::VornChar* name, uint32_t* type, void* data, uint32_t* size) {
    if (!key || !name || !type || !data || !size) return false;
    const auto found = Store().find(*static_cast<VornString*>(key));
    if (found == Store().end()) return false;
    const auto value = found->second.find(Folded(name));
    if (value == found->second.end()) return false;
    const std::vector<uint8_t>& bytes = value->second.bytes;
    // Tested before any output is written, so a buffer that is too small leaves data, type and
    // size as they were.
    if (bytes.size() > *size) return false;
    // An empty vector may hand out a null pointer, which memcpy must not receive even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    *type = value->second.type;
    *size = static_cast<uint32_t>(bytes.size());
    return true;
}

void CloseKey(RegistryKey key) { delete static_cast<VornString*>(key); }

bool WriteMachineValue(const VornCom::VornChar* subKey, const VornCom::VornChar* name, uint32_t type,
                       const void* data, uint32_t size) {
    if (!subKey || !name || (!data && size > 0)) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Value value{type, std::vector<uint8_t>(bytes, bytes + size)};
    Store()[Folded(subKey)][Folded(name)] = std::move(value);
    return true;
}

bool DeleteMachineKey(const VornCom::VornChar* subKey) {
    if (!subKey) return false;
    return Store().erase(Folded(subKey)) > 0;
}

}  // namespace VornPlatform
