// Settings of the break judgement. Times in seconds; every weight is a
// log-odds contribution of one piece of evidence for "advertising".
#ifndef VORN_ANALYSIS_BREAKS_BREAKOPTIONS_H
#define VORN_ANALYSIS_BREAKS_BREAKOPTIONS_H

#include <string>

namespace vorn::analysis::breaks {

struct BreakOptions {
    // Lengths (--min-spot, --max-spot, --min-break): a stretch longer than
    // maxSpot is programme; one shorter than minSpot is a fragment that joins
    // its neighbour; a break shorter than minBreak is programme.
    double minSpot = 5.0;
    double maxSpot = 90.0;
    double minBreak = 20.0;

    // Separators: black runs of at least minBlack, quiet runs of at least
    // minQuiet, at most maxSeparator long; runs closer than separatorJoin
    // make one separator.
    double minBlack = 0.08;
    double minQuiet = 0.2;
    double maxSeparator = 10.0;
    double separatorJoin = 0.5;

    // The programme's reference: stretches longer than maxSpot; when they
    // cover less than minReference seconds, the stretches showing corner
    // edges that are stable in logoSeedShare of the recording (a logo on a
    // programme that need not fill half of it); else the whole recording.
    double minReference = 60.0;
    double logoSeedShare = 0.25;

    // Station logo: grid points with a stable edge in logoMaskShare of the
    // programme's seconds make its mask (valid with minLogoPoints points); a
    // stretch showing at most logoAbsentShare of the mask lacks the logo, at
    // least logoPresentShare carries it.
    double logoMaskShare = 0.8;
    int minLogoPoints = 6;
    double logoAbsentShare = 0.35;
    double logoPresentShare = 0.65;
    double logoWeight = 3.0;

    // Picture frame: bars differing from the programme's by more than
    // frameTolerance of the picture's height (or width) are another frame.
    double frameTolerance = 0.04;
    double frameWeight = 3.0;       // another frame than the programme's
    double frameMatchWeight = 1.5;  // the programme's letterbox or pillarbox

    // Length: a stretch of spot length, one longer than maxSpot.
    double spotLengthWeight = 0.5;
    double longStretchWeight = 4.0;

    // Loudness above the programme's: full weight from loudnessRiseDb.
    double loudnessRiseDb = 3.0;
    double loudnessWeight = 1.5;

    // Cut rate above cutRateFactor times the programme's plus cutRateMargin
    // cuts per second.
    double cutRateFactor = 2.0;
    double cutRateMargin = 0.05;
    double cutRateWeight = 0.5;

    // The component's ratings, when given: finder ratings at most
    // finderAdRating speak for advertising, at least finderProgrammeRating
    // for programme; the detector's commercial share of the stretch.
    double finderAdRating = 0.375;
    double finderProgrammeRating = 0.75;
    double finderWeight = 1.0;
    double detectorWeight = 1.0;

    // Cost of switching between programme and advertising from one stretch
    // to the next: evidence must outweigh it to open or close a break.
    double switchCost = 2.0;

    // Empty when usable, otherwise what is wrong.
    std::string Check() const;
};

}  // namespace vorn::analysis::breaks

#endif
