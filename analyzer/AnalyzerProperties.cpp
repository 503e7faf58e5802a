/*
 * Fills the analyzer's property bag and lets the computed properties run again when their sample
 * lists change. AddAnalyzerProperties creates the properties in bag order and returns typed
 * pointers to the seven derived ones, which the caller hands to RearmDerivedProperties later.
 * Those pointers do not own anything, so they are usable only as long as the bag keeps the
 * properties.
 */
#include "analyzer/AnalyzerProperties.h"

#include "features/AudioData.h"
#include "features/AudioLevelDensity.h"
#include "features/AudioSeparator.h"
#include "features/AudioWindowDuration.h"
#include "features/AvgLuminanceDistribution.h"
#include "features/BackwardVideoContinuity.h"
#include "features/ForwardVideoContinuity.h"
#include "features/FrameColor.h"
#include "features/FrameContinuity.h"
#include "features/FrameDerivatives.h"
#include "features/MinAudioLevel.h"
#include "features/NativeAudioInfo.h"
#include "features/NativeVideoInfo.h"
#include "features/SceneHistoryLength.h"
#include "features/SmoothedVideoContinuity.h"
#include "features/VideoSampleTime.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

// Returns the pointer with its concrete type, so that a derived property can be kept in
// DerivedProperties without a cast or a lookup in the bag.
template <class Property>
Property* Add(CPropertyBag& bag, Property* property) {
    property->SetKind(PropertyKind::SIMPLE);
    bag.AddProperty(property);
    return property;
}

// A null pointer is skipped, so a default DerivedProperties is accepted. The pending flag is set
// after the reset, so that it holds whatever Reset leaves behind.
template <class Property>
void Rearm(Property* property) {
    if (!property) return;
    property->Reset();
    property->SetPending(true);
}

}  // namespace

DerivedProperties AddAnalyzerProperties(CPropertyBag& bag, const VornPlatform::ClockSource& clock) {
    // The sequence of the calls below is the bag order; the ten properties whose result is dropped
    // are not rearmed through this struct.
    DerivedProperties derived;
    Add(bag, new CNativeVideoInfo());
    Add(bag, new CNativeAudioInfo());
    Add(bag, new CAudioWindowDuration());
    Add(bag, new CSceneHistoryLength());
    Add(bag, new CVideoSampleTime());
    Add(bag, new CFrameColor());
    Add(bag, new CMinAudioLevel());
    Add(bag, new CAudioData());
    Add(bag, new CBackwardVideoContinuity());
    Add(bag, new CForwardVideoContinuity());
    derived.frameContinuity = Add(bag, new CFrameContinuity(clock));
    derived.luminanceDistribution = Add(bag, new CAvgLuminanceDistribution(clock));
    derived.frameDerivatives = Add(bag, new CFrameDerivatives());
    derived.audioDensity = Add(bag, new CAudioLevelDensity());
    derived.audioSeparator = Add(bag, new CAudioSeparator());
    derived.smoothedBackward = Add(bag, new CSmoothedBackwardVideoContinuity());
    derived.smoothedForward = Add(bag, new CSmoothedForwardVideoContinuity());
    return derived;
}

// The two flags are independent: video rearms five properties, audio two, and with both false
// nothing changes.
void RearmDerivedProperties(const DerivedProperties& derived, bool video, bool audio) {
    if (video) {
        Rearm(derived.frameContinuity);
        Rearm(derived.luminanceDistribution);
        Rearm(derived.frameDerivatives);
        Rearm(derived.smoothedBackward);
        Rearm(derived.smoothedForward);
    }
    if (audio) {
        Rearm(derived.audioDensity);
        Rearm(derived.audioSeparator);
    }
}

}  // namespace VornMultiZodivEruverter
