// What reaches the system debugger channel. On Windows OutputDebugStringW
// raises a debug-print exception that a debugger (or a vectored exception
// handler, which sees it first) receives with the text. Elsewhere standard
// error stands in for the channel, one message a line.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>

#include <cstdio>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/VornString.h"

namespace VornPlatform {
namespace {

#if defined(_WIN32)
std::vector<std::string> g_received;

LONG CALLBACK ReceiveDebugPrint(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_WIDE_C && record->NumberParameters >= 2) {
        g_received.push_back(ToUtf8(reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1])));
    } else if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
        g_received.push_back(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(SystemDebugOutput, TextReachesTheDebuggerChannel) {
    g_received.clear();
    void* handler = AddVectoredExceptionHandler(1, ReceiveDebugPrint);
    ASSERT_NE(handler, nullptr);
    SystemDebugOutput(VORN_TEXT("Audio scan"));
    SystemDebugOutput(nullptr);
    RemoveVectoredExceptionHandler(handler);
    // Windows raises the wide form and then the narrow one when nobody takes
    // the first; Wine raises only the narrow one.
    ASSERT_FALSE(g_received.empty());
    for (const std::string& text : g_received) EXPECT_EQ(text, "Audio scan");
}
#else
// Runs `write` with file descriptor 2 pointed at a pipe and returns what arrived.
template <class Write>
std::string CaptureStandardError(Write write) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "pipe failed";
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(pipeEnds[1], 2);
    write();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    return text;
}

TEST(SystemDebugOutput, TextReachesTheDebuggerChannel) {
    const std::string text = CaptureStandardError([] {
        SystemDebugOutput(VORN_TEXT("Audio scan"));
        SystemDebugOutput(VORN_TEXT("caf\u00E9"));
    });
    EXPECT_EQ(text, "Audio scan\ncaf\xC3\xA9\n");
}
#endif

// The installed sink, not the system channel, receives the text.
TEST(SystemDebugOutput, SinkTakesTheTextInstead) {
    struct Received {
        std::vector<std::string> texts;
    } received;
    const DebugSink previous = SetDebugSink(
        {[](void* context, const VornChar* text) { static_cast<Received*>(context)->texts.push_back(ToUtf8(text)); },
         &received});
    DebugOutput(VORN_TEXT("audio video scan"));
    const DebugSink mine = SetDebugSink(previous);
    EXPECT_EQ(mine.context, &received);
    EXPECT_EQ(received.texts, std::vector<std::string>{"audio video scan"});
}

}  // namespace
}  // namespace VornPlatform
