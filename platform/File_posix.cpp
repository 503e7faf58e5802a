/*
 * Opens a file through the UTF-8 form of its path; null arguments and an empty path give null
 * before fopen.
 */
#include "platform/File.h"

#include "platform/VornString.h"

namespace VornPlatform {

std::FILE* OpenFile(const VornCom::VornChar* path, const char* mode) {
    if (!path || !mode || !path[0]) return nullptr;
    return std::fopen(ToUtf8(path).c_str(), mode);
}

}  // namespace VornPlatform
