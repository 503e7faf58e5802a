// The library's one export.
#include <exception>
#include <new>

#include "beat/BeatDetector.h"
#include "analyzer/ContentAnalyzer.h"
#include "finder/ContentFinder.h"
#include "VornComponent.h"

#if defined(__BYTE_ORDER__)
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records and state files are little-endian");
#endif

namespace VornMultiZodivEruverter {
namespace {

struct ClassEntry {
    const CLSID* classId;
    VornCom::IUnknown* (*create)();
};

// The new object, no reference yet; null when memory is short.
template <class Object>
VornCom::IUnknown* Create() {
    return new (std::nothrow) Object();
}

// Searched in this order.
const ClassEntry kClasses[] = {
    {&CLSID_VornContentAnalyzer, Create<CVornContentAnalyzer>},
    {&CLSID_VornContentFinder, Create<CVornContentFinder>},
    {&CLSID_VornBeatDetector, Create<CVornBeatDetector>},
};

}  // namespace
}  // namespace VornMultiZodivEruverter

extern "C" VORN_API VornCom::HResult VORN_STDCALL CreateObject(const VornCom::CLSID* classId, void** object) {
    using namespace VornMultiZodivEruverter;
    if (!classId || !object) return VornCom::kEInvalidArg;
    *object = nullptr;
    for (const ClassEntry& entry : kClasses) {
        if (*entry.classId == *classId) {
            VornCom::IUnknown* created = nullptr;
            try {
                created = entry.create();
            } catch (const std::exception&) {
                // a member of the object that could not be made
            }
            if (!created) return VornCom::kEOutOfMemory;
            *object = created;
            created->AddRef();
            return VornCom::kSOk;
        }
    }
    return VornCom::kENoInterface;
}
