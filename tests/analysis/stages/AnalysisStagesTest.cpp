// The stages inside the pass: each list equals what the stage's own feed and
// decision give on the samples of the same pass with the same component
// lists; a raw pass has none; the state folder gives them again exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "analysis/beats/OnsetFeed.h"
#include "analysis/beats/TempoTracker.h"
#include "analysis/breaks/BreakJudge.h"
#include "analysis/breaks/EvidenceCollector.h"
#include "analysis/pass/AnalysisPass.h"
#include "analysis/shots/ShotDecider.h"
#include "analysis/shots/ShotFeed.h"
#include "analysis/stages/StageState.h"
#include "host/Libraries.h"
#include "tests/support/BroadcastPassTest.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

using namespace vorn::analysis;

// Each stage's feed, fed by the pass as a listener of its own.
class DirectFeeds final : public PassListener {
public:
    // The shot feed takes no settings; those for shots come in only at the decision. Beats and
    // evidence need the options of the pass itself, or the lists could differ.
    explicit DirectFeeds(const StageOptions& options) : onsets(options.beats), evidence(options.evidence) {}
    void OnAudio(const AudioBlock& block) override {
        onsets.Add(block);
        evidence.Add(block);
    }
    void OnPicture(const Picture& picture) override {
        pictures.Add(picture);
        evidence.Add(picture);
    }
    // Finish closes the evidence after the last sample. Until then closed holds nothing, so
    // DecideDirectly gives a usable answer only once the pass has ended.
    void OnEnd() override { closed = evidence.Finish(); }

    beats::OnsetFeed onsets;
    ShotFeed pictures;
    breaks::EvidenceCollector evidence;
    breaks::BreakEvidence closed;
};

// The decisions over the feeds with the component's lists of `result`,
// converted here as the stages document them.
StageResults DecideDirectly(const StageOptions& options, const DirectFeeds& feeds, const AnalysisResult& result) {
    beats::DetectorResult detector;
    for (const Beat& b : result.beats) detector.beats.push_back({b.time, b.strength});
    for (const TempoSegment& s : result.tempoSegments) detector.tempo.push_back({s.start, s.end, s.bpm});
    ShotHints hints;
    // A change is the start of a scene with another before it, so the first scene is skipped:
    // starts at 0, 10 and 25 s give changes at 10 and 25 s. No scene or a single one gives no
    // change.
    for (size_t i = 1; i < result.scenes.size(); ++i) hints.sceneChanges.push_back(result.scenes[i].start);
    for (const BlackScene& s : result.blackScenes) hints.blackScenes.push_back({s.start, s.end});
    breaks::ComponentSegments component;
    for (const RatedSpan& s : result.segments) component.finder.push_back({{s.start, s.end}, s.rating});
    // Here the rating becomes a flag, true for exactly 0.25, which floating point holds without
    // rounding. The segments above keep their rating as a number.
    for (const RatedSpan& s : result.contentSegments) component.detector.push_back({{s.start, s.end}, s.rating == 0.25});

    StageResults stages;
    // The detector lists and the hints go in by address and live until this function returns. The
    // result leaves present and parameters as they were constructed, so it is good for comparing
    // lists only.
    stages.beats = beats::TempoTracker(options.beats).Track(feeds.onsets.Features(), &detector);
    stages.shots = ShotDecider(options.shots).Decide(feeds.pictures.Features(), &hints);
    stages.breaks = breaks::BreakJudge(options.breaks).Judge(feeds.closed, component);
    return stages;
}

// The confidences are compared without a tolerance, since equal input and settings must give equal
// numbers. A difference in size returns from this helper before the loop can index past the
// shorter list.
void ExpectSame(const std::vector<breaks::Judged>& a, const std::vector<breaks::Judged>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].span.start, b[i].span.start) << i;
        EXPECT_EQ(a[i].span.end, b[i].span.end) << i;
        EXPECT_EQ(a[i].confidence, b[i].confidence) << i;
    }
}

// The first beat or shot list of a different length ends this function, and the lists after it go
// uncompared. The three break lists are each reported, because a failed size check in ExpectSame
// leaves only ExpectSame. The callers check present and parameters themselves.
void ExpectSameStages(const StageResults& a, const StageResults& b) {
    ASSERT_EQ(a.beats.tempo.size(), b.beats.tempo.size());
    for (size_t i = 0; i < a.beats.tempo.size(); ++i) {
        const beats::TempoSegment& x = a.beats.tempo[i];
        const beats::TempoSegment& y = b.beats.tempo[i];
        EXPECT_EQ(x.start, y.start);
        EXPECT_EQ(x.end, y.end);
        EXPECT_EQ(x.bpmStart, y.bpmStart);
        EXPECT_EQ(x.bpmEnd, y.bpmEnd);
        EXPECT_EQ(x.confidence, y.confidence);
    }
    ASSERT_EQ(a.beats.beats.size(), b.beats.beats.size());
    for (size_t i = 0; i < a.beats.beats.size(); ++i) {
        EXPECT_EQ(a.beats.beats[i].time, b.beats.beats[i].time) << i;
        EXPECT_EQ(a.beats.beats[i].strength, b.beats.beats[i].strength) << i;
        EXPECT_EQ(a.beats.beats[i].confidence, b.beats.beats[i].confidence) << i;
    }
    ASSERT_EQ(a.shots.cuts.size(), b.shots.cuts.size());
    for (size_t i = 0; i < a.shots.cuts.size(); ++i) {
        EXPECT_EQ(a.shots.cuts[i].time, b.shots.cuts[i].time) << i;
        EXPECT_EQ(a.shots.cuts[i].kind, b.shots.cuts[i].kind) << i;
        EXPECT_EQ(a.shots.cuts[i].confidence, b.shots.cuts[i].confidence) << i;
    }
    ASSERT_EQ(a.shots.shots.size(), b.shots.shots.size());
    for (size_t i = 0; i < a.shots.shots.size(); ++i) {
        EXPECT_EQ(a.shots.shots[i].start, b.shots.shots[i].start) << i;
        EXPECT_EQ(a.shots.shots[i].end, b.shots.shots[i].end) << i;
        EXPECT_EQ(a.shots.shots[i].id, b.shots.shots[i].id) << i;
    }
    ExpectSame(a.breaks.breaks, b.breaks.breaks);
    ExpectSame(a.breaks.spots, b.breaks.spots);
    ExpectSame(a.breaks.programme, b.breaks.programme);
}

using Recording = BroadcastRecording;

// A class of its own gives these tests their own suite, which the instantiation at the end runs
// once for each recording.
class AnalysisStagesTest : public BroadcastPassTest {};

TEST_P(AnalysisStagesTest, StageListsEqualTheStagesRunOnTheSameSamples) {
    // Settings away from the defaults reach every stage.
    PassOptions options;
    options.stageOptions.beats.tempoMinBpm = 50.0;
    options.stageOptions.beats.tempoMaxBpm = 180.0;
    options.stageOptions.breaks.minBreak = 15.0;
    options.stageOptions.breaks.maxSpot = 60.0;
    AnalysisPass pass(Services(), options);
    DirectFeeds feeds(options.stageOptions);
    // Added before Run, so that the feeds get the samples from the first one on. The pass holds a
    // pointer, so feeds must live until Run has returned.
    pass.AddListener(&feeds);
    AnalysisResult result;
    const PassOutcome outcome = pass.Run(m_path, nullptr, &result);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    ASSERT_TRUE(result.stages.present);
    // The result carries the settings it was made with, here two that were changed above.
    EXPECT_EQ(result.stages.parameters.tempoMinBpm, 50.0);
    EXPECT_EQ(result.stages.parameters.minBreak, 15.0);
    ExpectSameStages(result.stages, DecideDirectly(options.stageOptions, feeds, result));

    // The recording's known structure, loosely: the programme's shots and the
    // spots' cuts, the block of spots, the click track at 120 BPM.
    EXPECT_GE(result.stages.shots.cuts.size(), 8u);
    // This has to stop the test: front and back of an empty vector are undefined.
    ASSERT_FALSE(result.stages.shots.shots.empty());
    EXPECT_LT(result.stages.shots.shots.front().start, FromSeconds(0.1));
    EXPECT_GT(result.stages.shots.shots.back().end, FromSeconds(97.9));
    ASSERT_FALSE(result.stages.breaks.breaks.empty());
    // The first break has to cover at least 33 to 66 s; a longer one passes too.
    EXPECT_LE(result.stages.breaks.breaks.front().span.start, FromSeconds(33.0));
    EXPECT_GE(result.stages.breaks.breaks.front().span.end, FromSeconds(66.0));
    ASSERT_FALSE(result.stages.beats.tempo.empty());
    // The range set above, 50 to 180 BPM, also admits half the tempo, 60, so this check tells a
    // right tempo from one an octave too low.
    EXPECT_NEAR(result.stages.beats.tempo.back().bpmStart, 120.0, 2.0);
    EXPECT_GE(result.stages.beats.tempo.back().start, FromSeconds(66.0));
}

TEST_P(AnalysisStagesTest, ARawPassHasNoStageListsAndBadSettingsAreRefused) {
    PassOptions options;
    options.stages = false;
    AnalysisResult raw;
    ASSERT_TRUE(AnalysisPass(Services(), options).Run(m_path, nullptr, &raw).ok());
    EXPECT_FALSE(raw.stages.present);
    EXPECT_TRUE(raw.stages.shots.cuts.empty() && raw.stages.beats.beats.empty() && raw.stages.breaks.programme.empty());
    // The component's own lists are filled whether the stages run or not.
    EXPECT_FALSE(raw.segments.empty());

    struct Case {
        const char* name;
        void (*set)(StageOptions*);
    };
    // Each case changes one field of fresh default options, so the refusal can only come from that
    // field.
    const Case cases[] = {
        {"tempo range under an octave", [](StageOptions* o) { o->beats.tempoMaxBpm = 100.0; }},
        {"negative spot", [](StageOptions* o) { o->breaks.minSpot = -1.0; }},
        {"shot threshold", [](StageOptions* o) { o->shots.minCutLevels = -1.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassOptions bad;
        c.set(&bad.stageOptions);
        AnalysisResult result;
        const PassOutcome outcome = AnalysisPass(Services(), bad).Run(m_path, nullptr, &result);
        EXPECT_EQ(outcome.status, PassStatus::BadOptions);
        EXPECT_FALSE(outcome.message.empty());
        // The pass hands on the text of Check unchanged, so a caller can check the options
        // beforehand and get the same message.
        EXPECT_EQ(outcome.message, bad.stageOptions.Check());
    }
}

TEST_P(AnalysisStagesTest, TheStateFolderGivesTheStageListsAgain) {
    TempDir states;
    PassOptions options;
    options.saveStateDir = states.Path("state").string();
    AnalysisResult saved;
    ASSERT_TRUE(AnalysisPass(Services(), options).Run(m_path, nullptr, &saved).ok());
    ASSERT_TRUE(std::filesystem::exists(states.Path("state/stages.json")));

    // Cleared so that the analyses below only read the folder.
    options.saveStateDir.clear();
    AnalysisResult loaded;
    ASSERT_TRUE(AnalysisPass(Services(), options).LoadState(states.Path("state").string(), &loaded).ok());
    ASSERT_TRUE(loaded.stages.present);
    // The comparison is exact, so every time, strength and confidence must be stored with enough
    // digits to read back as the same number.
    ExpectSameStages(loaded.stages, saved.stages);
    EXPECT_EQ(loaded.stages.parameters.maxSpot, saved.stages.parameters.maxSpot);

    // A raw load leaves them out; a folder without them or with a damaged
    // file loads the component's lists alone.
    options.stages = false;
    AnalysisResult raw;
    ASSERT_TRUE(AnalysisPass(Services(), options).LoadState(states.Path("state").string(), &raw).ok());
    EXPECT_FALSE(raw.stages.present);
    options.stages = true;
    // In turn an empty file, valid JSON whose tempo row has two numbers where a tempo segment has
    // at least five fields, and a schema number other than the 1 of the case before.
    for (const char* damage : {"", "{\"schema\": 1, \"tempo\": [[1, 2]]}", "{\"schema\": 7}"}) {
        SCOPED_TRACE(damage);
        // Opening the stream truncates the old file, and the temporary closes it at the end of the
        // statement, so the damage is on disk before LoadState reads it.
        std::ofstream(states.Path("state/stages.json")) << damage;
        AnalysisResult without;
        ASSERT_TRUE(AnalysisPass(Services(), options).LoadState(states.Path("state").string(), &without).ok());
        EXPECT_FALSE(without.stages.present);
        // A stage file that can't be used costs only the stage lists: the load still succeeds with
        // as many segments as were saved.
        EXPECT_EQ(without.segments.size(), saved.segments.size());
    }
}

// The recording's name becomes the end of each test's name. gtest wants these names unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Recordings, AnalysisStagesTest, ::testing::ValuesIn(kBroadcastRecordings),
                         [](const ::testing::TestParamInfo<Recording>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VornTest
