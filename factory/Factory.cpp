// The library's one export.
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

// Searched in this order.
const ClassEntry kClasses[] = {
    {&CLSID_VornContentAnalyzer, []() -> VornCom::IUnknown* { return new CVornContentAnalyzer(); }},
    {&CLSID_VornContentFinder, []() -> VornCom::IUnknown* { return new CVornContentFinder(); }},
    {&CLSID_VornBeatDetector, []() -> VornCom::IUnknown* { return new CVornBeatDetector(); }},
};

}  // namespace
}  // namespace VornMultiZodivEruverter

extern "C" VORN_API VornCom::HResult VORN_STDCALL CreateObject(const VornCom::CLSID* classId, void** object) {
    using namespace VornMultiZodivEruverter;
    if (!classId || !object) return VornCom::kEInvalidArg;
    *object = nullptr;
    for (const ClassEntry& entry : kClasses) {
        if (*entry.classId == *classId) {
            VornCom::IUnknown* created = entry.create();
            *object = created;
            created->AddRef();
            return VornCom::kSOk;
        }
    }
    return VornCom::kENoInterface;
}
