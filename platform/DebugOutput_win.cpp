/*
 * Passes text to the Windows debugger channel; a null pointer is ignored.
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/DebugOutput.h"

namespace VornPlatform {

void SystemDebugOutput(const VornCom::VornChar* text) {
    if (text) OutputDebugStringW(text);
}

}  // namespace VornPlatform
