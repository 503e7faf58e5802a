// Captures the component's trace lines and debugger messages for the
// duration of a scope.
#ifndef VORN_TESTS_CAPTURE_H
#define VORN_TESTS_CAPTURE_H

#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/Trace.h"
#include "platform/VornString.h"

namespace VornTest {

// The constructor installs Write with this object as its context and keeps the sink it replaced,
// which the destructor puts back. Nested captures must therefore end in reverse order, as scopes
// do. The sink holds the object's address, so the object must not be copied or moved.
class TraceCapture {
public:
    TraceCapture() : m_previous(VornPlatform::SetTraceSink({&TraceCapture::Write, this})) {}
    ~TraceCapture() { VornPlatform::SetTraceSink(m_previous); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::string& Text() const { return m_text; }

private:
    // Appends by length, without needing a terminator, and adds no separator between calls.
    static void Write(void* context, const char* text, size_t length) {
        static_cast<TraceCapture*>(context)->m_text.append(text, length);
    }
    VornPlatform::TraceSink m_previous;
    std::string m_text;
};

// Swaps and restores its sink as TraceCapture does, but keeps each call as an entry of its own.
class DebugCapture {
public:
    DebugCapture() : m_previous(VornPlatform::SetDebugSink({&DebugCapture::Write, this})) {}
    ~DebugCapture() { VornPlatform::SetDebugSink(m_previous); }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Each message as UTF-8.
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    static void Write(void* context, const VornCom::VornChar* text) {
        static_cast<DebugCapture*>(context)->m_messages.push_back(VornPlatform::ToUtf8(text));
    }
    VornPlatform::DebugSink m_previous;
    std::vector<std::string> m_messages;
};

}  // namespace VornTest

#endif
