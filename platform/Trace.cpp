/*
 * Formats a message as narrow text and hands it, with its length, to the installed sink or,
 * without one, to standard output. Messages that outgrow the stack array are formatted a second
 * time into a heap string; a formatting error drops the message.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace VornPlatform {
namespace {

TraceSink g_traceSink = {nullptr, nullptr};

void WriteStandardOutput(const char* text, size_t length) {
    std::fwrite(text, 1, length, stdout);
    // Flushing pushes each message out at once, even when stdout is a buffered pipe or file.
    std::fflush(stdout);
}

}  // namespace

TraceSink SetTraceSink(TraceSink sink) {
    TraceSink previous = g_traceSink;
    g_traceSink = sink;
    return previous;
}

void Trace(const char* format, ...) {
    char local[512];
    std::va_list args;
    va_start(args, format);
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(local, sizeof local, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    std::string large;
    const char* text = local;
    // The length excludes the terminator: 511 characters fit in local, 512 need the second pass.
    if (static_cast<size_t>(length) >= sizeof local) {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&large[0], large.size(), format, copy);
        text = large.c_str();
    }
    va_end(copy);
    if (g_traceSink.write) {
        g_traceSink.write(g_traceSink.context, text, static_cast<size_t>(length));
    } else {
        WriteStandardOutput(text, static_cast<size_t>(length));
    }
}

}  // namespace VornPlatform
