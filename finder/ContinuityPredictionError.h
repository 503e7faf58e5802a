// How badly the course of six consecutive picture means breaks at the
// boundary between c and d.
#ifndef VORN_FINDER_CONTINUITYPREDICTIONERROR_H
#define VORN_FINDER_CONTINUITYPREDICTIONERROR_H

namespace VornMultiZodivEruverter {

// The smallest distance by which holding or extrapolating either side of the
// boundary (also with one picture skipped) misses the other side: small for
// steady pictures, fades and pans, large only where both sides disagree.
double ContinuityPredictionError(double a, double b, double c, double d, double e, double f);

}  // namespace VornMultiZodivEruverter

#endif
