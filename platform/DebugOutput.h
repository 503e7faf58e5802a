// Short messages for the system debugger output. A sink can take them
// instead (tests capture them this way).
#ifndef VORN_PLATFORM_DEBUGOUTPUT_H
#define VORN_PLATFORM_DEBUGOUTPUT_H

#include "VornTypes.h"

namespace VornPlatform {

struct DebugSink {
    void (*write)(void* context, const VornCom::VornChar* text);
    void* context;
};

// Installs `sink` and returns the previous one; a sink without a write
// function restores the platform's debugger output.
DebugSink SetDebugSink(DebugSink sink);

// Hands `text` (no line break) to the debugger output or the installed sink.
void DebugOutput(const VornCom::VornChar* text);

// The platform's own debugger output: OutputDebugStringW on Windows; on other
// systems there is no debugger channel and the text is dropped.
void SystemDebugOutput(const VornCom::VornChar* text);

}  // namespace VornPlatform

#endif
