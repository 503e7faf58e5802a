/*
 * Converts text between UTF-16 and UTF-8 by way of single code points: each loop decodes one from
 * its input, checks it and hands it to the append helper for the other encoding. The helpers check
 * nothing, so the loops must pass them only values up to 0x10FFFF outside the surrogate range.
 * Malformed input does not stop a conversion; it turns into U+FFFD and decoding goes on behind it.
 */
#include "platform/VornString.h"

namespace VornPlatform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(VornString& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<VornChar>(cp);
    } else {
        // Less 0x10000 the value fits in 20 bits, ten for each surrogate: U+1F600 leaves 0xF600,
        // which gives 0xD83D and then 0xDE00.
        cp -= 0x10000;
        out += static_cast<VornChar>(0xD800 + (cp >> 10));
        out += static_cast<VornChar>(0xDC00 + (cp & 0x3FF));
    }
}

std::string ToUtf8(const VornChar* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t unit = static_cast<char16_t>(text[i]);
        // A high surrogate counts only with a low one right after it; otherwise it becomes U+FFFD
        // and the next unit is read on its own.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
            char32_t low = static_cast<char16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, (unit >= 0xD800 && unit < 0xE000) ? kReplacement : unit);
    }
    return out;
}

}  // namespace

size_t StringLength(const VornChar* text) {
    size_t length = 0;
    if (text) {
        while (text[length]) ++length;
    }
    return length;
}

std::string ToUtf8(const VornChar* text) { return ToUtf8(text, StringLength(text)); }

std::string ToUtf8(const VornString& text) { return ToUtf8(text.data(), text.size()); }

VornString FromUtf8(const std::string& text) {
    VornString out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra) && i + j < size && (bytes[i + j] & 0xC0) == 0x80; ++j) {
            cp = (cp << 6) | (bytes[i + j] & 0x3F);
        }
        // Refuses cut sequences, overlong forms, surrogates and values past 0x10FFFF. C0 80
        // decodes to 0, below the minimum of 0x80, so both bytes together become one U+FFFD.
        if (j != static_cast<size_t>(extra) + 1 || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            AppendUtf16(out, kReplacement);
            // Skips just the lead and the continuation bytes taken, so in E2 41 the 41 is decoded
            // afresh as "A".
            i += j;
            continue;
        }
        AppendUtf16(out, cp);
        i += j;
    }
    return out;
}

}  // namespace VornPlatform
