// The library's two exports.
#include "codec/CodecManager.h"
#include "VornCodec.h"

#define VORN_CODEC_API extern "C" __attribute__((visibility("default")))

VORN_CODEC_API int32_t GetInterfaceVersion() { return VornMultiZodivEruverter::kConverterInterfaceVersion; }

VORN_CODEC_API VornCom::HResult CreateObject(const VornCom::CLSID* classId, void** object) {
    using namespace VornMultiZodivEruverter;
    if (!classId || !object) return VornCom::kEInvalidArg;
    *object = nullptr;
    // The output was cleared first, so an unknown class id leaves null there. The cast below fixes
    // which base the void pointer addresses; a caller must read it back as IConvertManager.
    if (*classId != CLSID_VornConvertManager) return VornCom::kENoInterface;
    *object = static_cast<IConvertManager*>(new CVornCodecManager());
    return VornCom::kSOk;
}
