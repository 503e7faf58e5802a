/*
 * Builds error objects that own copies of their source and message texts. MakeError is the way in:
 * it allocates a CZulError and, when that throws, falls back to one static object, so its caller
 * still gets an error to read and release.
 */
#include "component/ZulError.h"

#include <new>

#include "platform/VornString.h"

namespace VornMultiZodivEruverter {
namespace {

VornChar* CopyText(const VornChar* text) {
    if (!text) return nullptr;
    const size_t length = VornPlatform::StringLength(text);
    // A failed copy leaves the text null, and the error still carries its code.
    auto* copy = new (std::nothrow) VornChar[length + 1];
    if (copy) {
        // Runs up to and including length, to copy the terminator.
        for (size_t i = 0; i <= length; ++i) copy[i] = text[i];
    }
    return copy;
}

}  // namespace

CZulError::CZulError(int32_t code, const VornChar* source, const VornChar* message)
    : m_code(code), m_source(CopyText(source)), m_message(CopyText(message)), m_innerError(nullptr) {}

CZulError::~CZulError() {
    delete[] m_source;
    delete[] m_message;
    if (m_innerError) m_innerError->Release();
}

int32_t CZulError::GetCode() { return m_code; }
const VornChar* CZulError::GetSource() { return m_source; }
const VornChar* CZulError::GetMessage() { return m_message; }
IZulError* CZulError::GetInnerError() { return m_innerError; }
// No count is kept: a single Release destroys the error.
void CZulError::Release() { delete this; }

namespace {

// Answered when not even an error object can be had: never destroyed.
class COutOfMemoryError final : public IZulError {
public:
    int32_t GetCode() override { return ErrNoResource; }
    const VornChar* GetSource() override { return nullptr; }
    const VornChar* GetMessage() override { return VORN_TEXT("out of memory"); }
    IZulError* GetInnerError() override { return nullptr; }
    // Does nothing, as the one static object is shared by its callers.
    void Release() override {}
};

COutOfMemoryError g_outOfMemory;

}  // namespace

IZulError* MakeError(int32_t code, const VornChar* source, const VornChar* message) {
    try {
        return new CZulError(code, source, message);
    } catch (const std::bad_alloc&) {
        return &g_outOfMemory;
    }
}

}  // namespace VornMultiZodivEruverter
