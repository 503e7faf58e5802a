// Targets without SSE2: the vector transform is the scalar reference.
#include "converter/FftKernels.h"

namespace VornMultiZodivEruverter {

void FftTransformVector(FftComplex* buffer, const FftTables& tables) { FftTransformScalar(buffer, tables); }

}  // namespace VornMultiZodivEruverter
