/*
 * Builds error objects from UTF-8 texts; the receiver owns the result and must Release it.
 */
#include "codec/CodecError.h"

#include "platform/VornString.h"

namespace VornMultiZodivEruverter {

IZulError* CodecError(int32_t code, const char* source, const std::string& message) {
    return new CVornCodecError(code, VornPlatform::FromUtf8(source), VornPlatform::FromUtf8(message));
}

}  // namespace VornMultiZodivEruverter
