/*
 * Tests the settings in turn and returns a message for the first one that fails, or an empty
 * string when none does. The analysis rate is tested before the hop, so the hop test multiplies by
 * a rate already known to be finite. OnsetFeed and TempoTracker both run this in their
 * constructors and throw the message as std::invalid_argument.
 */
#include "analysis/beats/BeatOptions.h"

#include <cmath>

namespace vorn::analysis::beats {
namespace {

// NaN makes every ordered comparison false, so a test such as value <= 0.0 alone would let it
// through; positive infinity would pass the tests without an upper bound.
bool Finite(double value) { return std::isfinite(value); }

}  // namespace

std::string BeatOptions::Check() const {
    if (!Finite(tempoMinBpm) || !Finite(tempoMaxBpm) || tempoMinBpm < 10.0 || tempoMaxBpm > 1000.0)
        return "tempo range must lie within 10..1000 BPM";
    if (tempoMaxBpm < 2.0 * tempoMinBpm) return "tempo range must span at least an octave (max >= 2 * min)";
    if (!Finite(analysisRateHz) || analysisRateHz < 2000.0 || analysisRateHz > 192000.0)
        return "analysis rate must lie within 2000..192000 Hz";
    // Clearing the lowest set bit leaves zero only for a power of two: 256 & 255 is 0, while 384 &
    // 383 is 256.
    if (frameLength < 64 || frameLength > 8192 || (frameLength & (frameLength - 1)) != 0)
        return "frame length must be a power of two within 64..8192";
    // With the defaults, 0.0058 s at 11025 Hz is about 64 samples, a quarter of the 256-sample
    // frame; a hop above one frame would skip samples.
    if (!Finite(hopSeconds) || hopSeconds <= 0.0 || hopSeconds * analysisRateHz > frameLength)
        return "hop must be positive and at most one frame";
    if (!Finite(bandFloorDb) || bandFloorDb >= 0.0) return "band floor must be below 0 dB";
    if (!Finite(floorBelowPeakDb) || floorBelowPeakDb >= 0.0) return "floor below the peak must be below 0 dB";
    if (!Finite(peakDecayDbPerSecond) || peakDecayDbPerSecond <= 0.0) return "peak decay must be positive";
    if (!Finite(tempoWindowSeconds) || tempoWindowSeconds < 1.0) return "tempo window must be at least 1 s";
    if (!Finite(tempoStepSeconds) || tempoStepSeconds <= 0.0 || tempoStepSeconds > tempoWindowSeconds)
        return "tempo step must be positive and at most the tempo window";
    if (!Finite(minSalience) || minSalience <= 0.0 || minSalience >= 1.0) return "minimum salience must lie in (0, 1)";
    if (!Finite(silenceDb) || silenceDb >= 0.0) return "silence level must be below 0 dB";
    if (!Finite(subdivisionPenalty) || subdivisionPenalty < 0.0) return "subdivision penalty must not be negative";
    if (!Finite(tempoStepCost) || !Finite(tempoJumpCost) || !Finite(beatStartCost) || tempoStepCost < 0.0 ||
        tempoJumpCost < 0.0 || beatStartCost < 0.0)
        return "tempo curve costs must not be negative";
    if (!Finite(minSteadySeconds) || minSteadySeconds < 0.0) return "shortest steady passage must not be negative";
    if (!Finite(tightness) || tightness <= 0.0) return "tightness must be positive";
    if (!Finite(edgeOnsetShare) || edgeOnsetShare < 0.0 || edgeOnsetShare > 1.0 || !Finite(edgeRunShare) ||
        edgeRunShare < 0.0 || edgeRunShare > 1.0)
        return "edge onset shares must lie in [0, 1]";
    if (!Finite(detectorWeight) || detectorWeight < 0.0) return "detector weight must not be negative";
    return {};
}

}  // namespace vorn::analysis::beats
