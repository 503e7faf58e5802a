// Bounded formatting into fixed UTF-16 buffers. The text is formatted with the
// C library's narrow printf (wide strings are passed as UTF-8), so that it is
// the same on every platform.
#ifndef VORN_PLATFORM_FORMAT_H
#define VORN_PLATFORM_FORMAT_H

#include <cstdarg>
#include <cstddef>

#include "VornTypes.h"

namespace VornPlatform {

// Writes the formatted text and its terminator into buffer (capacity UTF-16
// units, terminator included) and returns the number of units written before
// the terminator. Text that does not fit leaves the buffer empty (when
// capacity > 0) and returns -1. Never writes past the buffer.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 3, 4)))  // the C99 printf of MinGW-w64
#elif defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
int FormatText(VornCom::VornChar* buffer, size_t capacity, const char* format, ...);

int FormatTextV(VornCom::VornChar* buffer, size_t capacity, const char* format, std::va_list args);

}  // namespace VornPlatform

#endif
