#include "DebugOutput.h"

namespace VornPlatform {

void SystemDebugOutput(const VornCom::VornChar*) {}

}  // namespace VornPlatform
