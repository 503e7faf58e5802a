// C streams opened by UTF-16 path.
#ifndef VORN_PLATFORM_FILE_H
#define VORN_PLATFORM_FILE_H

#include <cstdio>

#include "VornTypes.h"

namespace VornPlatform {

// fopen() for a UTF-16 path (_wfopen on Windows, the UTF-8 form of the path
// elsewhere). `mode` is a C mode string such as "rb". Null on failure.
std::FILE* OpenFile(const VornCom::VornChar* path, const char* mode);

}  // namespace VornPlatform

#endif
