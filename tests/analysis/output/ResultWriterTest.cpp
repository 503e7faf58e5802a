// Every form of an analysis result, compared with checked-in text.
// VORN_UPDATE_GOLDEN=1 rewrites the golden files from the current output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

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
    r.segments = {{0, FromSeconds(150.6), 1.0}, {FromSeconds(150.6), FromSeconds(232.4), 0.25},
                  {FromSeconds(232.4), FromSeconds(240.0005), 0.5}, {FromSeconds(240.0005), FromSeconds(3725.5), 1.0}};
    r.finderRecords = {{0, 120.0, 0.0, 0.0, 0.0}, {FromSeconds(150.6), 2.5, 0.9, 0.5, 0.0}, {FromSeconds(3725.5), 0.0, 0.0, 0.0, 0.0}};
    r.blackScenes = {{FromSeconds(150.0), FromSeconds(150.6), 16.0}, {FromSeconds(3700.0), FromSeconds(3701.0), 12.3456}};
    r.scenes = {{0, FromSeconds(150.0), 0}, {FromSeconds(150.0), FromSeconds(150.6), 1}, {FromSeconds(150.6), FromSeconds(3725.5), 0}};
    r.contentSegments = {{-20000, FromSeconds(150.109), 0.75}, {FromSeconds(150.109), FromSeconds(3725.5), 0.25}};
    r.tempoSegments = {{FromSeconds(232.571), FromSeconds(256.766), 17.66f}, {FromSeconds(256.766), FromSeconds(3725.5), 119.8765}};
    r.beats = {{FromSeconds(232.292), 40119.98046875}, {FromSeconds(232.8), 6279.1201171875}, {FromSeconds(233.3), 0.5}};
    return r;
}

std::string Written(const AnalysisResult& result, const std::string& format) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    const bool written = format == "svg" ? WriteTimeline(result, file) : WriteResult(result, format, file);
    EXPECT_TRUE(written);
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
}

TEST(ResultWriter, EveryFormatPrintsAsExpected) {
    const AnalysisResult result = Fixture();
    for (const char* format : {"table", "json", "csv", "edl", "chapters", "svg"}) {
        SCOPED_TRACE(format);
        const std::string golden = std::string(VORN_GOLDEN_DIR "/analyze.") + format;
        const std::string text = Written(result, format);
        if (std::getenv("VORN_UPDATE_GOLDEN")) WriteBytes(golden, std::vector<uint8_t>(text.begin(), text.end()));
        EXPECT_EQ(text, ReadText(golden));
    }
}

TEST(ResultWriter, JsonCarriesTheSchemaAndEveryList) {
    const nlohmann::json json = nlohmann::json::parse(Written(Fixture(), "json"));
    EXPECT_EQ(json["schema"], kResultSchema);
    EXPECT_EQ(json["segments"].size(), 4u);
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
    for (const char* format : {"table", "json", "csv", "edl", "chapters", "svg"}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(Written(empty, format).empty() && std::string(format) != "edl");
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(WriteResult(Fixture(), "xml", file));
    std::fclose(file);
}

}  // namespace
}  // namespace VornTest
