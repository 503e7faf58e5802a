// Trace lines: formatted text, one line per message, written to standard
// output unless a host installs its own sink. Formats follow the C library
// ("%d", "%.3f"); wide strings are passed as UTF-8 (VornPlatform::ToUtf8), so
// the bytes are the same on every platform.
#ifndef VORN_PLATFORM_TRACE_H
#define VORN_PLATFORM_TRACE_H

#include <cstddef>

namespace VornPlatform {

struct TraceSink {
    void (*write)(void* context, const char* text, size_t length);
    void* context;
};

// Installs `sink` and returns the previous one; a sink without a write
// function restores standard output.
TraceSink SetTraceSink(TraceSink sink);

#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 1, 2)))  // the C99 printf of MinGW-w64
#elif defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Trace(const char* format, ...);

}  // namespace VornPlatform

#endif
