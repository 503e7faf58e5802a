/*
 * Routes each message to the installed sink, or to SystemDebugOutput while the sink's write
 * pointer is null, as it is at startup.
 */
#include "platform/DebugOutput.h"

namespace VornPlatform {
namespace {
DebugSink g_debugSink = {nullptr, nullptr};
}

DebugSink SetDebugSink(DebugSink sink) {
    DebugSink previous = g_debugSink;
    g_debugSink = sink;
    return previous;
}

void DebugOutput(const VornCom::VornChar* text) {
    if (g_debugSink.write) {
        g_debugSink.write(g_debugSink.context, text);
    } else {
        SystemDebugOutput(text);
    }
}

}  // namespace VornPlatform
