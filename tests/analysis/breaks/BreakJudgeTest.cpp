/*
 * Turns a list of programme and advertising parts into synthetic evidence, along with the breaks
 * and spots that BreakJudge should find in it. Build derives both from the same parts, so the
 * expectation follows the input; ExpectFound then judges the evidence and compares the lists
 * within a tolerance. Each test changes the clues a part gives, such as logo, bars, loudness,
 * pauses or outside ratings, to see which of them can carry the decision.
 */
#include "analysis/breaks/BreakJudge.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vorn::analysis;
using namespace vorn::analysis::breaks;

namespace {

// Chooses which runs a separator leaves in the evidence: Both writes a black and a quiet run over
// the same span, the others just one of them.
enum class Sep { Both, Black, Quiet };

// One part of a synthesized recording, as the collector would describe it.
struct Part {
    double seconds;
    bool advertising;
    double logoShown = 0;  // share of the programme's logo points present
    int bars = 0;          // letterbox bar height, top and bottom
    float loudnessDb = -20;
    bool still = false;    // a still picture with edges everywhere
};

// The evidence for the judge, with the spans expected back. Breaks join neighbouring spots, while
// spots keep each advertising part on its own.
struct Recording {
    BreakEvidence evidence;
    std::vector<Span> breaks;
    std::vector<Span> spots;
};

constexpr int kW = 320;
constexpr int kH = 240;
// Logo points are indexes 400 to 429 of stableEdges.
constexpr int kLogoFirst = 400;  // the logo's grid points
constexpr int kLogoCount = 30;
constexpr double kGap = 0.4;     // separator length

// The run is centred on the boundary: a part ending at 240 s gets a run from 239.8 to 240.2 s.
void AddSeparator(BreakEvidence& e, double t, Sep kind) {
    const Span s{FromSeconds(t - kGap / 2), FromSeconds(t + kGap / 2)};
    if (kind != Sep::Quiet) e.blackRuns.push_back(s);
    if (kind != Sep::Black) e.quietRuns.push_back(s);
}

// Parts laid end to end with a separator of the given kind between each two;
// programme pauses (quiet only, or black and quiet) at the given times.
Recording Build(const std::vector<Part>& parts, Sep kind, const std::vector<double>& pauses = {},
                const std::vector<double>& blackGaps = {}) {
    Recording r;
    BreakEvidence& e = r.evidence;
    e.width = kW;
    e.height = kH;
    // All grid points share one position, so in these recordings the points differ by index alone.
    e.logoX.fill(kW / 2);
    e.logoY.fill(kH / 2);
    // The fixed seed gives the same noise on every run, which keeps a failure repeatable.
    std::mt19937 random(11);
    double t = 0;
    std::vector<double> ends;
    // ends[i] is the running end of part i in seconds. The last part gets no separator, as nothing
    // follows it.
    for (size_t i = 0; i < parts.size(); ++i) {
        t += parts[i].seconds;
        ends.push_back(t);
        if (i + 1 < parts.size()) AddSeparator(e, t, kind);
    }
    e.duration = FromSeconds(t);
    // Unlike separators, pauses begin at the given time and last 0.6 s, a little longer than the
    // 0.4 s between spots, so length does not mark them as harmless.
    for (double p : pauses) e.quietRuns.push_back({FromSeconds(p), FromSeconds(p + 0.6)});
    for (double g : blackGaps) {
        e.blackRuns.push_back({FromSeconds(g), FromSeconds(g + 0.5)});
        e.quietRuns.push_back({FromSeconds(g), FromSeconds(g + 0.5)});
    }
    auto bySpan = [](const Span& a, const Span& b) { return a.start < b.start; };
    // Separators, pauses and black gaps were appended group by group, so sorting is what brings
    // the runs into time order.
    std::sort(e.blackRuns.begin(), e.blackRuns.end(), bySpan);
    std::sort(e.quietRuns.begin(), e.quietRuns.end(), bySpan);

    const size_t seconds = static_cast<size_t>(std::ceil(t));
    e.seconds.resize(seconds);
    for (size_t k = 0; k < seconds; ++k) {
        // A second belongs to the part that holds its middle. With a first part of 240 s, second
        // 239 has its middle at 239.5 and stays in part 0, while second 240 at 240.5 moves on to
        // part 1.
        const double mid = k + 0.5;
        size_t p = 0;
        while (p + 1 < parts.size() && ends[p] <= mid) ++p;
        const Part& part = parts[p];
        SecondFeatures& s = e.seconds[k];
        s.pictures = 25;
        s.barTop = s.barBottom = part.bars;
        s.barLeft = s.barRight = 0;
        // About 4 points in 100 are set by chance, logo points included, so a part without a logo
        // still shows a few of them.
        for (int j = 0; j < kLogoPoints; ++j) s.stableEdges[j] = random() % 100 < 4;  // content that holds still
        // Sets the logo points too, so by its edges a still part looks as if the logo were fully
        // present.
        if (part.still) s.stableEdges.set();
        // Adds the shown share on top of the noise: 0.5 sets the first 15 of the 30 points, 1.0
        // sets all of them, and 0 adds none.
        for (int j = 0; j < kLogoCount; ++j)
            if (j < part.logoShown * kLogoCount) s.stableEdges[kLogoFirst + j] = true;
        s.hasAudio = true;
        s.loudnessDb = part.loudnessDb;
    }

    double start = 0;
    // A spot after a programme part opens a break, and a spot after another spot extends the last
    // one. Parts of 240 s programme and spots of 23 and 37 s give spots 240 to 263 and 263 to 300,
    // and one break from 240 to 300. Testing i == 0 first keeps parts[i - 1] in range when the
    // recording opens with a spot.
    for (size_t i = 0; i < parts.size(); ++i) {
        const double end = ends[i];
        if (parts[i].advertising) {
            r.spots.push_back({FromSeconds(start), FromSeconds(end)});
            if (i == 0 || !parts[i - 1].advertising)
                r.breaks.push_back({FromSeconds(start), FromSeconds(end)});
            else
                r.breaks.back().end = FromSeconds(end);
        }
        start = end;
    }
    return r;
}

// Boundaries may be off by up to 1 s, and confidence must lie above 0.5 and at most 1. A wrong
// count leaves this function before the loop can index past the shorter list, but the calling test
// goes on.
void ExpectSpans(const std::vector<Judged>& got, const std::vector<Span>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(ToSeconds(got[i].span.start), ToSeconds(want[i].start), 1.0) << what << " " << i;
        EXPECT_NEAR(ToSeconds(got[i].span.end), ToSeconds(want[i].end), 1.0) << what << " " << i;
        EXPECT_GT(got[i].confidence, 0.5) << what << " " << i;
        EXPECT_LE(got[i].confidence, 1.0) << what << " " << i;
    }
}

// Judges with default options and no component ratings, so the evidence alone has to yield the
// expected spans.
void ExpectFound(const Recording& r, const std::string& what) {
    const BreakResult result = BreakJudge().Judge(r.evidence);
    ExpectSpans(result.breaks, r.breaks, what + " breaks");
    ExpectSpans(result.spots, r.spots, what + " spots");
    // Programme parts fill the rest, end to end.
    Hns covered = 0;
    // The lengths are summed in whole time units and must equal the duration exactly. Spots are
    // left out because they lie within the breaks and would count twice.
    for (const auto* list : {&result.breaks, &result.programme})
        for (const Judged& j : *list) covered += j.span.end - j.span.start;
    EXPECT_EQ(covered, r.evidence.duration) << what;
}

// By default the logo is the one clue that tells the two apart: loudness is -20 dB for both, and
// neither has bars.
Part Programme(double s) { return {s, false, 1.0}; }
Part Spot(double s) { return {s, true, 0.0}; }

}  // namespace

TEST(BreakJudge, RefusesWrongParameters) {
    // Each entry spoils one field of otherwise default options. The not-a-number case matters
    // because NaN makes every ordered comparison false, so a check that merely looks for too small
    // values would let it pass.
    const std::vector<std::pair<std::string, std::function<void(BreakOptions&)>>> wrong = {
        {"minSpot zero", [](BreakOptions& o) { o.minSpot = 0; }},
        {"maxSpot below minSpot", [](BreakOptions& o) { o.maxSpot = 4; }},
        {"minBreak negative", [](BreakOptions& o) { o.minBreak = -1; }},
        {"minSpot not a number", [](BreakOptions& o) { o.minSpot = std::nan(""); }},
        {"logo shares swapped", [](BreakOptions& o) { o.logoAbsentShare = 0.8; }},
        {"frame tolerance", [](BreakOptions& o) { o.frameTolerance = 0; }},
        {"negative weight", [](BreakOptions& o) { o.logoWeight = -1; }},
        {"negative switch cost", [](BreakOptions& o) { o.switchCost = -0.5; }},
        {"finder ratings swapped", [](BreakOptions& o) { o.finderAdRating = 0.9; }},
        {"separator", [](BreakOptions& o) { o.maxSeparator = 0.1; }},
    };
    // Check must report the problem and the constructor must throw for it. The defaults are tested
    // afterwards, since the entries prove nothing if the defaults are refused as well.
    for (const auto& [name, change] : wrong) {
        BreakOptions o;
        change(o);
        EXPECT_FALSE(o.Check().empty()) << name;
        EXPECT_THROW(BreakJudge{o}, std::invalid_argument) << name;
    }
    EXPECT_TRUE(BreakOptions{}.Check().empty());
}

TEST(BreakJudge, FindsBreaksAtEveryKindOfSeparator) {
    // The first break runs from 240 to 372 s and the second from 572 to 664 s. The same parts are
    // judged three times, with only the separators differing.
    const std::vector<Part> parts = {Programme(240), Spot(23), Spot(37), Spot(14), Spot(58), Programme(200),
                                     Spot(31), Spot(17), Spot(44), Programme(150)};
    const std::pair<Sep, const char*> kinds[] = {
        {Sep::Both, "black and quiet"}, {Sep::Black, "black only"}, {Sep::Quiet, "quiet only"}};
    for (const auto& [kind, name] : kinds) ExpectFound(Build(parts, kind), name);
}

TEST(BreakJudge, LogoDecidesShortProgrammePartsAndAMarkedSpot) {
    // The 55 s programme part is shorter than the 58 s spot in the test above, so length cannot
    // settle what it is.
    std::vector<Part> parts = {Programme(200), Spot(21), Spot(33), Spot(27), Programme(70), Spot(12), Spot(46),
                               Spot(19), Programme(55), Spot(29), Spot(38), Programme(180)};
    parts[6].logoShown = 0.5;  // a spot with a logo-like mark in the same corner
    parts[9].still = true;     // a spot of still texture shows every corner point
    ExpectFound(Build(parts, Sep::Both), "logo");
}

TEST(BreakJudge, LetterboxDecidesWithoutALogo) {
    std::vector<Part> parts = {Programme(260), Spot(22), Spot(36), Spot(18), Spot(41), Programme(240), Spot(26),
                               Spot(33), Spot(17), Programme(200)};
    // With no logo shown anywhere and equal loudness, bars of 30 rows on the programme are the
    // clue that remains.
    for (Part& p : parts) {
        p.logoShown = 0;
        p.bars = p.advertising ? 0 : 30;
    }
    parts[2].bars = 30;  // one spot letterboxed like the programme
    ExpectFound(Build(parts, Sep::Both), "letterbox");
}

TEST(BreakJudge, RecordingStartsAndEndsInsideABreak) {
    // The breaks are 0 to 45, 345 to 418 and 698 to 753 s. The first has no separator before it
    // and the last has none after it, so the edges of the recording must serve as boundaries.
    const std::vector<Part> parts = {Spot(19), Spot(26), Programme(300), Spot(24), Spot(33), Spot(16),
                                     Programme(280), Spot(43), Spot(12)};
    ExpectFound(Build(parts, Sep::Black), "edges");
}

TEST(BreakJudge, LouderSpotsWithoutLogoOrFrame) {
    std::vector<Part> parts = {Programme(300), Spot(28), Spot(41), Spot(13), Programme(300), Spot(22), Spot(37),
                               Programme(200)};
    // Spots are 8 dB louder than the programme, and logo and bars say nothing here.
    for (Part& p : parts) {
        p.logoShown = 0;
        p.loudnessDb = p.advertising ? -14 : -22;
    }
    ExpectFound(Build(parts, Sep::Both), "loudness");
}

TEST(BreakJudge, ProgrammePausesNeverMakeABreak) {
    // Together with the black gaps these lie 8 to 90 s apart, many at the length of a spot. In the
    // recording with a break, which runs from 330 to 413 s, the pause at 390 falls inside it, just
    // before the real separator at 391.
    const std::vector<double> pauses = {40, 75, 110, 118, 160, 230, 262, 300, 390, 440, 520, 561, 575};
    const std::vector<double> blackGaps = {200, 480};
    // Without ads: one programme part, no break.
    const Recording plain = Build({Programme(600)}, Sep::Both, pauses, blackGaps);
    const BreakResult none = BreakJudge().Judge(plain.evidence);
    EXPECT_TRUE(none.breaks.empty());
    EXPECT_TRUE(none.spots.empty());
    // One programme part must cover the whole recording, with exact ends rather than the 1 s
    // tolerance used elsewhere.
    ASSERT_EQ(none.programme.size(), 1u);
    EXPECT_EQ(none.programme[0].span.start, 0);
    EXPECT_EQ(none.programme[0].span.end, plain.evidence.duration);
    EXPECT_GT(none.programme[0].confidence, 0.5);

    // With a break among the pauses: the break alone.
    ExpectFound(Build({Programme(330), Spot(27), Spot(34), Spot(22), Programme(250)}, Sep::Quiet, pauses, blackGaps),
                "pauses");

    // Pauses so dense that no programme stretch is longer than a spot, and
    // more advertising than programme.
    std::vector<double> dense;
    // Pauses at 20, 47, 74, 101 and 128 s cut the first programme part, and those at 350, 381, 412
    // and 443 s cut the second, which runs from 339 to 459 s. Advertising adds up to 338 s against
    // 290 s of programme.
    for (double t = 20; t < 130; t += 27) dense.push_back(t);
    for (double t = 350; t < 450; t += 31) dense.push_back(t);
    ExpectFound(Build({Programme(140), Spot(47), Spot(53), Spot(41), Spot(58), Programme(120), Spot(44), Spot(39),
                       Spot(56), Programme(30)},
                      Sep::Both, dense),
                "dense pauses");
}

TEST(BreakJudge, EmptyRecordingGivesNothing) {
    // Default evidence must also give no programme part, not one of zero length.
    const BreakResult r = BreakJudge().Judge(BreakEvidence{});
    EXPECT_TRUE(r.breaks.empty());
    EXPECT_TRUE(r.spots.empty());
    EXPECT_TRUE(r.programme.empty());
}

TEST(BreakJudge, ComponentRatingsTipAnUndecidedStretch) {
    // No logo, no frame, equal loudness: a lone 40 s stretch between quiet
    // pauses is too little for a break by its length alone; the component's
    // ratings of it as advertising make it one.
    std::vector<Part> parts = {Programme(300), Spot(40), Programme(300)};
    for (Part& p : parts) p.logoShown = 0;
    const Recording r = Build(parts, Sep::Quiet);
    ComponentSegments component;
    // A low finder rating speaks for advertising: the stretch from 300 to 340 s gets 0.25 and its
    // surroundings 1.0, while the detector flags the same stretch.
    component.finder = {{{0, FromSeconds(300)}, 1.0}, {{FromSeconds(300), FromSeconds(340)}, 0.25},
                        {{FromSeconds(340), FromSeconds(640)}, 1.0}};
    component.detector = {{{FromSeconds(300), FromSeconds(340)}, true}};
    // The same evidence is judged with and without ratings. The second call must find no break,
    // which shows that the ratings made the difference.
    ExpectSpans(BreakJudge().Judge(r.evidence, component).breaks, r.breaks, "with ratings");
    EXPECT_TRUE(BreakJudge().Judge(r.evidence).breaks.empty());
}
