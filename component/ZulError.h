// The component's error object.
#ifndef VORN_COMPONENT_ZULERROR_H
#define VORN_COMPONENT_ZULERROR_H

#include "VornError.h"

namespace VornMultiZodivEruverter {

class CZulError final : public IZulError {
public:
    // source and message are copied; null leaves the field null, and so does
    // a copy that cannot be allocated.
    CZulError(int32_t code, const VornChar* source, const VornChar* message);

    int32_t GetCode() override;
    const VornChar* GetSource() override;
    const VornChar* GetMessage() override;
    IZulError* GetInnerError() override;
    void Release() override;

private:
    ~CZulError() override;

    int32_t m_code;
    VornChar* m_source;
    VornChar* m_message;
    IZulError* m_innerError;
};

// A new error object for the caller; when memory is short, a shared error
// object of code ErrNoResource ("out of memory", no source) whose Release
// does nothing. E.g.
// MakeError(ErrInvalidArgument, VORN_TEXT("CVornContentFinder::GetContent"), VORN_TEXT("null pointer argument")).
IZulError* MakeError(int32_t code, const VornChar* source, const VornChar* message);

}  // namespace VornMultiZodivEruverter

#endif
