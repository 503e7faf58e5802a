/*
 * Opens a file by its wide path, widening the narrow mode because _wfopen takes both as wide
 * strings; null arguments and an empty path yield null.
 */
#include <stdio.h>

#include <string>

#include "platform/File.h"

namespace VornPlatform {

std::FILE* OpenFile(const VornCom::VornChar* path, const char* mode) {
    if (!path || !mode || !path[0]) return nullptr;
    // Mode strings are ASCII ("rb", "wb").
    std::wstring wideMode;
    for (const char* c = mode; *c; ++c) wideMode.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return _wfopen(path, wideMode.c_str());
}

}  // namespace VornPlatform
