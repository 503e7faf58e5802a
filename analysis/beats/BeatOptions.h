// Settings of the beat and tempo stage, with their defaults. Check() names
// the first setting out of its range; the feed and the tracker refuse such
// options with std::invalid_argument.
#ifndef VORN_ANALYSIS_BEATS_BEATOPTIONS_H
#define VORN_ANALYSIS_BEATS_BEATOPTIONS_H

#include <string>

namespace vorn::analysis::beats {

struct BeatOptions {
    // The tempo reported lies in [tempoMinBpm, tempoMaxBpm]; the range must
    // span at least an octave so that every pulse has one octave inside it.
    double tempoMinBpm = 60.0;
    double tempoMaxBpm = 200.0;

    // Onset envelope: the mono mix is decimated by an integer factor to about
    // this rate, then transformed in frames of frameLength samples every
    // hopSeconds.
    double analysisRateHz = 11025.0;
    int frameLength = 256;
    double hopSeconds = 0.0058;
    // Band levels below this (dB relative to full scale) count as this
    // level, so that the hiss of quiet passages makes no onsets.
    double bandFloorDb = -75.0;
    // Band levels also count as at least floorBelowPeakDb below the loudest
    // frame of the last seconds (that peak falls by peakDecayDbPerSecond),
    // so that quiet parts of the music (hats, tails) weigh less than its
    // accents whatever the recording's level.
    double floorBelowPeakDb = -40.0;
    double peakDecayDbPerSecond = 2.0;

    // Tempo curve: autocorrelation over windows of tempoWindowSeconds, one
    // every tempoStepSeconds.
    double tempoWindowSeconds = 8.0;
    double tempoStepSeconds = 0.5;
    // Salience that a window's best tempo must reach to count as a steady
    // beat (a normalised autocorrelation, 0..1).
    double minSalience = 0.3;
    // A window quieter than this (dB relative to full scale) has no beat.
    double silenceDb = -55.0;
    // Weight of the autocorrelation at the lags of a subdivision of the
    // period into two or three, which speaks for a faster tempo, against a
    // candidate tempo.
    double subdivisionPenalty = 0.3;
    // Cost, in salience, of a change of the tempo curve by 1 % between
    // windows, of any sudden change, and of a start or an end of a beat.
    double tempoStepCost = 0.02;
    double tempoJumpCost = 0.6;
    double beatStartCost = 0.6;
    // Passages of steady beat shorter than this are dropped.
    double minSteadySeconds = 4.0;

    // Beat tracking: how strictly beat intervals follow the tempo curve
    // (weight of the squared log ratio of interval and period).
    double tightness = 100.0;
    // The beats of a passage begin (and end) at the first (last) beat whose
    // onset reaches edgeOnsetShare of the passage's strong beat onset (its
    // upper quartile) and whose four beats from there reach edgeRunShare of
    // it on average; beats beyond are dropped.
    double edgeOnsetShare = 0.4;
    double edgeRunShare = 0.45;

    // Weight of the component's detector beats, when given, as added onsets
    // (0: ignore them).
    double detectorWeight = 0.5;

    // Empty when every setting is inside its range, else what is wrong.
    std::string Check() const;
};

}  // namespace vorn::analysis::beats

#endif
