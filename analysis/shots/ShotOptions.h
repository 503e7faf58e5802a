// Settings of the cut and shot decision. Levels are 8-bit picture levels
// (mean absolute differences of the reduced picture, luma plus both chroma
// planes); durations are seconds and turned into pictures with the
// recording's picture rate.
#ifndef VORN_ANALYSIS_SHOTS_SHOTOPTIONS_H
#define VORN_ANALYSIS_SHOTS_SHOTOPTIONS_H

#include <string>

namespace vorn::analysis {

struct ShotOptions {
    // Hard cuts: the change from one picture to the next, after the best
    // global shift of up to motionSearchCells cells of the 32 x 18 grid and
    // a fitted shift below a cell and zoom (camera motion), must reach minCutLevels and cutActivityRatio times
    // the local activity (the activityQuantile of the changes within
    // activitySeconds, and the change two pictures away on either side, so
    // that a steady mixture is no hard cut); so must the same change
    // measured loosely, each chroma block taking any value of the blocks
    // about its shifted place (colour edges moving by less than a block).
    // The plain change of the pictures as they are (no shift) must reach
    // cutPlainRatio times its own activity: where the shift search fails on
    // one pair of a pan, the plain change is no larger than the pan's.
    double minCutLevels = 8.0;
    double cutActivityRatio = 3.0;
    double cutPlainRatio = 1.25;
    double activitySeconds = 0.5;
    double activityQuantile = 0.75;
    double activityFloorLevels = 1.0;  // noise floor of the activity
    int motionSearchCells = 3;
    double chromaWeight = 1.0;  // weight of each chroma plane beside luma
    // The same in colour distribution (histograms, 0..1), for cuts between
    // two moving shots where the shifted change stays high.
    double minCutHistogram = 0.3;
    // With a component scene change within one picture, this ratio suffices.
    double hintedCutActivityRatio = 2.0;
    // A change of which the tenth of the cells that change most carry more
    // than cutConcentration (a strip at the edge, a caption) is no cut.
    double cutConcentration = 0.9;

    // Flashes: a brightening by flashLiftLevels or more that reverts within
    // flashSeconds (the pictures after it come back within flashRevert of
    // the change, or the light does: every picture of the flash is brighter
    // than those on both sides by flashLiftLevels, and its other edge
    // changes by half as much at least) is no cut.
    double flashSeconds = 0.2;
    double flashRevert = 0.4;
    double flashLiftLevels = 4.0;

    // Dark pictures (fades): mean luma at most darkLumaLevels with a spread
    // of the reduced luma of at most darkSpreadLevels; a run of them is a
    // transition when its darkest picture is black (mean luma at most
    // blackLumaLevels) or the component's black scenes name it. The cut is
    // the last picture within darkFloorLevels of the run's darkest picture.
    double darkLumaLevels = 32.0;
    double darkSpreadLevels = 8.0;
    double blackLumaLevels = 20.0;
    double darkFloorLevels = 2.0;
    // The ramps of a fade: pictures on either side of the dark run whose
    // mean luma changes by more than fadeRampLevels a picture.
    double fadeRampLevels = 0.5;

    // Dissolves of minGradualSeconds to maxGradualSeconds: found where a
    // picture lies within gradualMidResidual of halfway between the
    // pictures some time before and after it; then the pictures of the
    // mixture lie on the line between the two shots within
    // gradualResidual of the change (which is at least minGradualLevels),
    // the mixture rises monotonically (slack gradualMonotonySlack) without
    // a step above gradualMaxStep, the shots on either side change by at
    // most gradualStability of it over the same time, and the middle picture
    // has no more variance than the two ends mixed can have (unless both are
    // flat, below flatSpreadLevels). Its time is where it is half mixed.
    double minGradualSeconds = 0.2;
    double maxGradualSeconds = 2.5;
    double minGradualLevels = 40.0;
    double gradualMidResidual = 0.25;
    double gradualResidual = 0.25;
    double gradualMonotonySlack = 0.15;
    double gradualStability = 0.4;
    // Beside fast motion the pictures of a mixture need not line up; then
    // the mean levels of the pictures (luma and chroma) lie on the line
    // between the ends of the window (within gradualResidual of their
    // change, at least gradualMeanLevels), the variance of the block levels
    // follows the mixture of two unrelated pictures ((1 - a)^2 of the
    // first's plus a^2 of the second's) within gradualSpreadFit of the
    // larger, the middle picture's variance is at most gradualDip of the
    // mean of the ends (half, mixed halfway; 1 turns this test off), and
    // the sides keep their levels and variance.
    double gradualDip = 0.75;
    double gradualMeanLevels = 8.0;
    double gradualSpreadFit = 0.25;
    // The share is read from the pattern of a still side (which changes by
    // at most gradualStability of the change, its pattern kept within
    // gradualMonotonySlack, for gradualStillSeconds at least: a pan
    // turning or pausing holds still for a moment only) when its variance
    // is at least gradualPatternVariance of the other side's. The
    // camera-motion tests below hold for these mixtures too.
    double gradualPatternVariance = 0.25;
    double gradualStillSeconds = 0.4;  // at most maxGradualSeconds
    // The variance of the moving side departs from its mean by at most
    // gradualSideSwing of the larger side's (a fast pan over a detailed
    // picture swings it by 40 %, over bars entering and leaving by more).
    double gradualSideSwing = 0.6;
    // The patterns of the two ends are unrelated: their correlation is at
    // most gradualUnrelated either way.
    double gradualUnrelated = 0.3;
    // A still side may move in part (a texture changing in place, an object
    // crossing a still backdrop): then the pattern tests read the cells
    // that stay within gradualStillCellLevels of the side's end picture for
    // gradualPartStillSeconds at least (a pan or a zoom turning holds some
    // cells for a moment only), when they make at least gradualStillCells
    // of the luma and the other side is no flat picture; 0 turns this test
    // off.
    double gradualStillCellLevels = 3.0;
    double gradualStillCells = 0.25;
    double gradualPartStillSeconds = 2.0;  // at most maxGradualSeconds
    // No step of the mixture (a, from one picture to the next) is larger.
    double gradualMaxStep = 0.3;
    // When one side has at least gradualDominance times the variance of
    // the other, its share is read from the variance of the pictures, which
    // must rise in a straight line (within gradualRampFit) through one
    // half; 0 turns this test off.
    double gradualDominance = 4.0;
    double gradualRampFit = 0.12;
    // Beside a flat side (variance under flatSpreadLevels squared, and
    // gradualDominance squared times less than the other's), the share is
    // read from the contrast: step by step, after the best shift, the
    // spread over the place two pictures share rises with the share of the
    // patterned shot, however its own variance swings as it moves. Each
    // step's pictures correlate so well that they leave at most
    // gradualGainFit of the variance unexplained, and the patterned side
    // keeps its contrast within gradualSpreadFit; 0 turns this test off.
    double gradualGainFit = 0.3;
    // Halfway, the fine contrast (within 2 x 2 cells of the luma grid, nine
    // tenths of the blocks below it) is at most gradualFineContrast of that
    // of the stronger shot alone (a mixture halves it).
    double gradualFineContrast = 0.75;
    // When the mixture's last picture, shifted by up to a quarter of the
    // picture or zoomed (0.71 to 1.41, in steps of 5 %), differs from its
    // first by less than gradualShiftMatch of the plain difference, it is
    // camera motion: in luma, in luma and chroma, or in chroma alone (a
    // texture that changes as it moves). So it is when this holds for both
    // halves of the mixture (a pan beyond a quarter of the picture).
    double gradualShiftMatch = 0.35;
    // Steps of the mixture of which a small global shift and zoom explain
    // all but gradualUnexplained are camera motion too.
    double gradualUnexplained = 0.4;

    // Two cuts are at least minShotSeconds apart (the stronger one stays).
    double minShotSeconds = 0.25;

    // Returning shots: keyFrames pictures of each shot's interior are
    // compared with those of earlier shots; a pair matches when the layout
    // (one minus the correlation of contrast-normalised block luma of
    // 16 x 9 blocks, best of shifts by up to sameShotShift of the width and
    // of the height, at least one block) is within sameShotLayout, the mean
    // block chroma difference within sameShotColourLevels and the mean luma
    // within sameShotBrightnessLevels. The closest matching shot gives its
    // id. Pictures with a luma spread under flatSpreadLevels have no layout
    // and match on colour and brightness alone, also with a picture of
    // under twice that spread.
    int keyFrames = 8;
    double sameShotLayout = 0.3;
    double sameShotShift = 0.2;
    double sameShotColourLevels = 16.0;
    double sameShotBrightnessLevels = 32.0;
    double flatSpreadLevels = 3.0;
    // Two flat pictures show the same set-up when their mean luma and each
    // mean chroma level differ by at most sameShotFlatLevels: a flat
    // picture's colour is all there is to tell it by.
    double sameShotFlatLevels = 6.0;
    // Besides, at least sameShotKeyShare of the key pictures of each of the
    // two shots must match one of the other's (0: the closest pair alone).
    double sameShotKeyShare = 0.0;
    // A shot stands for its id in later comparisons when at least
    // sameShotMemberShare of its key pictures match the shot it matched.
    double sameShotMemberShare = 0.6;
    // A shot whose camera moves at sameShotMovingShare of its key pictures
    // or more is no return of one that holds still at all of its keys: a
    // fast pan passes the framing of a still shot of its scene without
    // being that shot (0 turns this off).
    double sameShotMovingShare = 0.75;
};

// Empty when every setting is usable, else the name of the first one that
// is not and why.
std::string CheckShotOptions(const ShotOptions& options);

}  // namespace vorn::analysis

#endif
