// The conversion library's error object.
#ifndef VORN_CODEC_CODECERROR_H
#define VORN_CODEC_CODECERROR_H

#include <string>

#include "VornError.h"

namespace VornMultiZodivEruverter {

// Holds its own copies of both texts, so the pointers from GetSource and GetMessage last until
// Release. There is no reference count: the first Release deletes the object, and it must be the
// only one.
class CVornCodecError final : public IZulError {
public:
    CVornCodecError(int32_t code, std::u16string source, std::u16string message)
        : m_code(code), m_source(std::move(source)), m_message(std::move(message)) {}

    int32_t GetCode() override { return m_code; }
    const VornChar* GetSource() override { return m_source.c_str(); }
    const VornChar* GetMessage() override { return m_message.c_str(); }
    IZulError* GetInnerError() override { return nullptr; }
    void Release() override { delete this; }

private:
    // Private, so the object can only live on the heap and end through Release.
    ~CVornCodecError() override = default;

    int32_t m_code;
    std::u16string m_source;
    std::u16string m_message;
};

// A new error object; source and message are UTF-8.
IZulError* CodecError(int32_t code, const char* source, const std::string& message);

}  // namespace VornMultiZodivEruverter

#endif
