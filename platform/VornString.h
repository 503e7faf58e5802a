// Helpers for the component's UTF-16 interface strings.
#ifndef VORN_PLATFORM_VORNSTRING_H
#define VORN_PLATFORM_VORNSTRING_H

#include <cstddef>
#include <string>

#include "VornTypes.h"

namespace VornPlatform {

using VornCom::VornChar;
typedef std::basic_string<VornChar> VornString;

// Number of UTF-16 units before the terminator; 0 for null.
size_t StringLength(const VornChar* text);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD. Null gives "".
std::string ToUtf8(const VornChar* text);
std::string ToUtf8(const VornString& text);

// UTF-8 to UTF-16; malformed bytes become U+FFFD.
VornString FromUtf8(const std::string& text);

}  // namespace VornPlatform

#endif
