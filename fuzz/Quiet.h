// The component's trace lines and debugger messages dropped, so that a run
// prints only what the fuzzer reports.
#ifndef VORN_FUZZ_QUIET_H
#define VORN_FUZZ_QUIET_H

#include "platform/DebugOutput.h"
#include "platform/Trace.h"

namespace VornFuzz {

inline void Quiet() {
    VornPlatform::SetTraceSink({[](void*, const char*, size_t) {}, nullptr});
    VornPlatform::SetDebugSink({[](void*, const VornCom::VornChar*) {}, nullptr});
}

}  // namespace VornFuzz

#endif
