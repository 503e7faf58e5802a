// The seventeen properties of the content analyzer's bag, in bag order.
#ifndef VORN_ANALYZER_ANALYZERPROPERTIES_H
#define VORN_ANALYZER_ANALYZERPROPERTIES_H

#include "platform/Clock.h"
#include "properties/PropertyBag.h"

namespace VornPropertyBag {
class CAudioLevelDensity;
class CAudioSeparator;
class CAvgLuminanceDistribution;
class CFrameContinuity;
class CFrameDerivatives;
class CSmoothedBackwardVideoContinuity;
class CSmoothedForwardVideoContinuity;
}  // namespace VornPropertyBag

namespace VornMultiZodivEruverter {

// The properties that compute once from the sample lists; the bag owns them.
struct DerivedProperties {
    VornPropertyBag::CFrameContinuity* frameContinuity = nullptr;
    VornPropertyBag::CAvgLuminanceDistribution* luminanceDistribution = nullptr;
    VornPropertyBag::CFrameDerivatives* frameDerivatives = nullptr;
    VornPropertyBag::CAudioLevelDensity* audioDensity = nullptr;
    VornPropertyBag::CAudioSeparator* audioSeparator = nullptr;
    VornPropertyBag::CSmoothedBackwardVideoContinuity* smoothedBackward = nullptr;
    VornPropertyBag::CSmoothedForwardVideoContinuity* smoothedForward = nullptr;
};

// Adds the seventeen properties, each of kind SIMPLE, to `bag` in bag order:
// "Native video info", "Native audio info", "Audio window", "Scene History
// Length", "Video Sample Time", "Frame Color", "Min audio level", "Audio
// Data", "Bw. Video Cont.", "Fw. Video Cont.", "Frame Continuity",
// "Luminance Dist.", "Frame Derivatives", "Audio Density", "Audio
// Separator", "Smoothed BW Cont.", "Smoothed FW Cont.". The timed
// computations (frame continuity, luminance distribution) read `clock`.
DerivedProperties AddAnalyzerProperties(VornPropertyBag::CPropertyBag& bag,
                                        const VornPlatform::ClockSource& clock = VornPlatform::SystemClock());

// Empties the derived properties of the video lists (frame continuity,
// luminance distribution, derivatives, smoothed continuity) and/or of the
// audio lists (density, separator) and lets each compute once more.
void RearmDerivedProperties(const DerivedProperties& derived, bool video, bool audio);

}  // namespace VornMultiZodivEruverter

#endif
