// Every form of an analysis result, compared with checked-in text.
// VORN_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "analysis/output/ResultWriter.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

using namespace vorn::analysis;

// A result with every list, rounding cases (ratings, 0.0005 s), a negative
// time and one beyond the hour.
AnalysisResult Fixture() {
    AnalysisResult r;
    r.file = "show.mpg";
    r.region = {0, FromSeconds(3725.5)};
    r.formats = {720, 576, 400000, 2, 48000};
    r.parameters = {0.5, 2, 20.0, 2.0, 0.5, 0.5};
    // The third segment ends at 240.0005 s, halfway between two milliseconds, and the JSON is
    // expected to show 240.001.
    r.segments = {{0, FromSeconds(150.6), 1.0}, {FromSeconds(150.6), FromSeconds(232.4), 0.25},
                  {FromSeconds(232.4), FromSeconds(240.0005), 0.5}, {FromSeconds(240.0005), FromSeconds(3725.5), 1.0}};
    r.finderRecords = {{0, 120.0, 0.0, 0.0, 0.0}, {FromSeconds(150.6), 2.5, 0.9, 0.5, 0.0}, {FromSeconds(3725.5), 0.0, 0.0, 0.0, 0.0}};
    r.blackScenes = {{FromSeconds(150.0), FromSeconds(150.6), 16.0}, {FromSeconds(3700.0), FromSeconds(3701.0), 12.3456}};
    r.scenes = {{0, FromSeconds(150.0), 0}, {FromSeconds(150.0), FromSeconds(150.6), 1}, {FromSeconds(150.6), FromSeconds(3725.5), 0}};
    // Times are in units of 100 ns, so -20000 is -0.002 s.
    r.contentSegments = {{-20000, FromSeconds(150.109), 0.75}, {FromSeconds(150.109), FromSeconds(3725.5), 0.25}};
    r.tempoSegments = {{FromSeconds(232.571), FromSeconds(256.766), 17.66f}, {FromSeconds(256.766), FromSeconds(3725.5), 119.8765}};
    r.beats = {{FromSeconds(232.292), 40119.98046875}, {FromSeconds(232.8), 6279.1201171875}, {FromSeconds(233.3), 0.5}};
    return r;
}

// The fixture with the stages' lists: a ramp and a steady tempo, cuts of
// each kind, a returning shot, a break of two spots between programme parts.
AnalysisResult StagedFixture() {
    // Starting from the plain fixture keeps the component's lists identical in both results, which
    // the comparison of raw and staged JSON below relies on.
    AnalysisResult r = Fixture();
    StageResults& st = r.stages;
    st.present = true;
    st.parameters = {60.0, 200.0, 5.0, 90.0, 20.0};
    // 130.0004 prints as 130.0. The confidence 0.8125 is an exact tie at three decimals and is
    // expected as 0.813, where rounding to even would give 0.812.
    st.beats.tempo = {{FromSeconds(10.0), FromSeconds(40.0), 90.0, 130.0004, 0.8125},
                      {FromSeconds(232.5), FromSeconds(3725.0), 120.19, 120.19, 0.9}};
    st.beats.beats = {{FromSeconds(10.0), 1.25, 0.5}, {FromSeconds(10.6667), 0.98765, 1.0}};
    st.shots.cuts = {{FromSeconds(150.0), CutKind::Fade, 0.75}, {FromSeconds(150.6), CutKind::Hard, 1.0},
                     {FromSeconds(200.0), CutKind::Dissolve, 0.5}};
    // The fourth shot carries id 0 again, the same as the first, so an id can occur more than once
    // in the list.
    st.shots.shots = {{0, FromSeconds(150.0), 0}, {FromSeconds(150.0), FromSeconds(150.6), 1},
                      {FromSeconds(150.6), FromSeconds(200.0), 2}, {FromSeconds(200.0), FromSeconds(3725.5), 0}};
    st.breaks.breaks = {{{FromSeconds(150.3), FromSeconds(232.4)}, 0.9}};
    st.breaks.spots = {{{FromSeconds(150.3), FromSeconds(190.0)}, 1.0}, {{FromSeconds(190.0), FromSeconds(232.4)}, 0.6666}};
    st.breaks.programme = {{{0, FromSeconds(150.3)}, 0.8}, {{FromSeconds(232.4), FromSeconds(3725.5)}, 1.0}};
    return r;
}

// Writes one format to a temporary file and returns its text. Failures use EXPECT because the
// fatal ASSERT macros need a function that returns void.
std::string Written(const AnalysisResult& result, const std::string& format) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    // The timeline has its own writer with an extra argument, which is left empty when the result
    // has no stages.
    const bool written = format == "svg" ? WriteTimeline(result, file, result.stages.present ? "thumbs" : "")
                                         : WriteResult(result, format, file);
    EXPECT_TRUE(written);
    std::string text;
    // Switching a stream from writing to reading requires repositioning it, and the text has to be
    // read from its start.
    std::rewind(file);
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
}

// Without the stages (a raw pass) the forms are those of the component's
// lists alone; with them analyze-stages.*.
TEST(ResultWriter, EveryFormatPrintsAsExpected) {
    // The first element spells out the pair type because the loop could not deduce one from nested
    // braces alone. Two results in seven formats make 14 golden files.
    for (const auto& [result, name] : {std::pair<AnalysisResult, std::string>{Fixture(), "analyze."},
                                       {StagedFixture(), "analyze-stages."}}) {
        for (const char* format : {"table", "json", "csv", "edl", "chapters", "svg", "cutlist"}) {
            SCOPED_TRACE(name + format);
            const std::string golden = std::string(VORN_GOLDEN_DIR "/") + name + format;
            const std::string text = Written(result, format);
            // When updating, the file is written before it is read back, so the comparison below
            // then sees the new text.
            if (std::getenv("VORN_UPDATE_GOLDEN")) WriteBytes(golden, std::vector<uint8_t>(text.begin(), text.end()));
            EXPECT_EQ(text, ReadText(golden));
        }
    }
}

TEST(ResultWriter, StagesMoveTheDetectorsBeatsAndAddTheirLists) {
    // The raw JSON is the reference: what it holds at the top level must reappear unchanged under
    // detector once the stages are present, while beats at the top level then holds the tracker's
    // list.
    const nlohmann::json raw = nlohmann::json::parse(Written(Fixture(), "json"));
    const nlohmann::json json = nlohmann::json::parse(Written(StagedFixture(), "json"));
    EXPECT_EQ(json["schema"], kResultSchema);
    // The two layouts differ, so a reader must be able to tell them apart by the schema.
    EXPECT_NE(kResultSchema, kRawResultSchema);
    EXPECT_EQ(json["detector"]["tempoSegments"], raw["tempoSegments"]);
    EXPECT_EQ(json["detector"]["beats"], raw["beats"]);
    EXPECT_FALSE(json.contains("tempoSegments"));
    EXPECT_EQ(json["tempo"][0]["bpmEnd"], 130.0);
    EXPECT_EQ(json["tempo"][0]["confidence"], 0.813);
    EXPECT_EQ(json["beats"][1]["time"], 10.667);
    EXPECT_EQ(json["beats"][1]["strength"], 0.988);
    EXPECT_EQ(json["cuts"][0]["kind"], "fade");
    EXPECT_EQ(json["cuts"][2]["kind"], "dissolve");
    EXPECT_EQ(json["shots"][3]["id"], 0);
    EXPECT_EQ(json["spots"][1]["confidence"], 0.667);
    EXPECT_EQ(json["programme"][1]["end"], 3725.5);
    EXPECT_EQ(json["parameters"]["tempoRange"][1], 200.0);
    // The EDL skips the break and marks the cuts; the cut list keeps the programme.
    EXPECT_EQ(Written(StagedFixture(), "edl"),
              "150.000 150.000 2\n150.300 232.400 3\n150.600 150.600 2\n200.000 200.000 2\n");
    EXPECT_EQ(Written(StagedFixture(), "cutlist"), "0.000 150.300\n232.400 3725.500\n");
    // Without stages there are no programme parts, so the cut list is empty, yet writing it still
    // counts as a success.
    EXPECT_EQ(Written(Fixture(), "cutlist"), "");
}

TEST(ResultWriter, JsonCarriesTheSchemaAndEveryList) {
    const nlohmann::json json = nlohmann::json::parse(Written(Fixture(), "json"));
    EXPECT_EQ(json["schema"], kRawResultSchema);
    EXPECT_EQ(json["segments"].size(), 4u);
    // Times and ratings are rounded to three decimals, as 12.3456 becoming 12.346 shows, whereas
    // the detector's beat strength further down keeps six.
    EXPECT_EQ(json["segments"][2]["end"], 240.001);
    EXPECT_EQ(json["scenes"][1]["id"], 1);
    EXPECT_EQ(json["contentSegments"][0]["start"], -0.002);
    EXPECT_EQ(json["contentSegments"][0]["rating"], 0.75);
    EXPECT_EQ(json["blackScenes"][1]["luminance"], 12.346);
    EXPECT_EQ(json["tempoSegments"][1]["bpm"], 119.877);
    EXPECT_EQ(json["beats"][0]["strength"], 40119.980469);
}

TEST(ResultWriter, EmptyResultAndUnknownFormat) {
    const AnalysisResult empty;
    // An empty result must still print something in each of these formats except edl, which may be
    // empty. The cut list is not among them, because it has no text without programme parts.
    for (const char* format : {"table", "json", "csv", "edl", "chapters", "svg"}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(Written(empty, format).empty() && std::string(format) != "edl");
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Calls the writer directly, since Written expects success. An unknown format must be reported
    // by returning false.
    EXPECT_FALSE(WriteResult(Fixture(), "xml", file));
    std::fclose(file);
}

}  // namespace
}  // namespace VornTest
