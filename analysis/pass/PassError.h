// The error object of the pass's own sources, as the component's callers
// expect one: one owner, disposed of with Release.
#ifndef VORN_ANALYSIS_PASS_PASSERROR_H
#define VORN_ANALYSIS_PASS_PASSERROR_H

#include <string>

#include "VornError.h"
#include "platform/VornString.h"

namespace vorn::analysis {

class PassErrorObject final : public VornMultiZodivEruverter::IZulError {
public:
    PassErrorObject(int32_t code, const std::string& source, const std::string& message)
        : m_code(code), m_source(VornPlatform::FromUtf8(source)), m_message(VornPlatform::FromUtf8(message)) {}
    int32_t GetCode() override { return m_code; }
    const VornCom::VornChar* GetSource() override { return m_source.c_str(); }
    const VornCom::VornChar* GetMessage() override { return m_message.c_str(); }
    IZulError* GetInnerError() override { return nullptr; }
    void Release() override { delete this; }

private:
    int32_t m_code;
    VornPlatform::VornString m_source;
    VornPlatform::VornString m_message;
};

}  // namespace vorn::analysis

#endif
