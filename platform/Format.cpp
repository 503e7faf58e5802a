/*
 * Formats into narrow text first, then widens the result into the caller's UTF-16 buffer. Short
 * output stays in a stack array, longer output gets a string of the exact size. ASCII is copied
 * directly, and the first other byte sends the whole text through FromUtf8. Given a usable buffer,
 * a failure leaves it empty.
 */
#include "platform/Format.h"

#include <cstdio>
#include <string>

#include "platform/VornString.h"

namespace VornPlatform {

int FormatTextV(VornCom::VornChar* buffer, size_t capacity, const char* format, std::va_list args) {
    if (!buffer || capacity == 0) return -1;
    buffer[0] = 0;
    if (!format) return -1;

    char local[1024];
    std::va_list copy;
    // The first vsnprintf consumes args, so the second pass over long text needs its own copy,
    // which is ended on each path out.
    va_copy(copy, args);
    const int length = std::vsnprintf(local, sizeof local, format, args);
    if (length < 0) {
        va_end(copy);
        return -1;
    }
    std::string large;
    const char* text = local;
    if (static_cast<size_t>(length) >= sizeof local) {
        // Longer than any buffer that can hold it once widened? Then it cannot fit.
        if (static_cast<size_t>(length) >= capacity * 3 + 1) {
            // A UTF-16 unit takes at most three UTF-8 bytes, so capacity 400 refuses 1201 bytes or
            // more before anything is allocated.
            va_end(copy);
            return -1;
        }
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&large[0], large.size(), format, copy);
        text = large.c_str();
    }
    va_end(copy);

    // ASCII, the common case, is widened unit by unit without a detour.
    size_t i = 0;
    for (; i < static_cast<size_t>(length); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) break;
        // Keeps room for the terminator: capacity 4 takes "abc" but fails at index 3 of "abcd".
        if (i + 1 >= capacity) {
            buffer[0] = 0;
            return -1;
        }
        buffer[i] = static_cast<VornCom::VornChar>(c);
    }
    if (i == static_cast<size_t>(length)) {
        buffer[i] = 0;
        return static_cast<int>(i);
    }
    // Converts again from the first byte, overwriting the units the ASCII loop has already stored.
    const VornString wide = FromUtf8(std::string(text, static_cast<size_t>(length)));
    if (wide.size() + 1 > capacity) {
        buffer[0] = 0;
        return -1;
    }
    for (size_t k = 0; k < wide.size(); ++k) buffer[k] = wide[k];
    buffer[wide.size()] = 0;
    return static_cast<int>(wide.size());
}

int FormatText(VornCom::VornChar* buffer, size_t capacity, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int result = FormatTextV(buffer, capacity, format, args);
    va_end(args);
    return result;
}

}  // namespace VornPlatform
