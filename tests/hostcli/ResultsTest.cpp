// The tool's output forms on fixed results: the beat detector's and the
// video framework's, which the end-to-end runs cannot reach everywhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/Results.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

using namespace VornHost;

// Times count units of 100 nanoseconds, so one second is 10,000,000 of them.
constexpr int64_t kSecond = 10000000;

// Runs one beat writer into a temporary file and returns the text. The writer is a parameter, so
// any function with this signature fits.
std::string Written(bool (*write)(const BeatResult&, const std::string&, std::FILE*), const BeatResult& result,
                    const std::string& format) {
    TempDir dir;
    std::FILE* file = std::fopen(dir.Path("out.txt").c_str(), "wb");
    EXPECT_TRUE(write(result, format, file));
    // Closing flushes the stream; reading the file before that could miss buffered text.
    std::fclose(file);
    return ReadText(dir.Path("out.txt"));
}

// The same round trip for WriteFind, whose FindResult argument does not fit the function pointer
// that Written takes.
std::string WrittenFind(const FindResult& result, const std::string& format) {
    TempDir dir;
    std::FILE* file = std::fopen(dir.Path("out.txt").c_str(), "wb");
    EXPECT_TRUE(WriteFind(result, format, file));
    std::fclose(file);
    return ReadText(dir.Path("out.txt"));
}

BeatResult Beats() {
    BeatResult result;
    result.file = "music.mp3";
    result.sensitivity = 0.5;
    result.tempo = {{2 * kSecond, 62 * kSecond, 120.0}, {70 * kSecond, 3725 * kSecond, 95.5}};
    // The second beat is at 2.5 s. The last is at 3724.0005 s, half a millisecond over, so each
    // format that prints it has to round up to 3724.001.
    result.beats = {{2 * kSecond, 0.75}, {25000000, 0.5}, {3724 * kSecond + 5000, 1.0}};
    return result;
}

TEST(Results, ClockTextRoundsToMillisecondsAndShowsHours) {
    // The cases sit on the rounding edges. 4999 units are 0.4999 ms and drop to 0, while 5000 are
    // exactly half and go up to 1 ms. 599999999 is just under a minute, and the carry must reach
    // the minutes instead of giving 0:60.000. -15000 is -1.5 ms and rounds away from zero to
    // -0.002.
    const struct {
        int64_t hns;
        const char* text;
    } cases[] = {{0, "0:00.000"}, {4999, "0:00.000"}, {5000, "0:00.001"}, {599999999, "1:00.000"},
                 {3600 * kSecond + 1234 * 10000, "1:00:01.234"}, {-15000, "-0:00.002"}};
    for (const auto& c : cases) EXPECT_EQ(ClockText(c.hns), c.text) << c.hns;
}

TEST(Results, BeatsInEveryFormat) {
    const BeatResult result = Beats();
    EXPECT_EQ(Written(WriteBeats, result, "table"),
              "file: music.mp3\nsensitivity 0.500\n2 tempo segments\n"
              "   #         start           end       bpm\n"
              "   1      0:02.000      1:02.000    120.00\n"
              "   2      1:10.000   1:02:05.000     95.50\n"
              "3 beats\n"
              "   #          time  strength\n"
              "   1      0:02.000    0.7500\n"
              "   2      0:02.500    0.5000\n"
              "   3   1:02:04.001    1.0000\n");
    // Both kinds share the columns: a beat has no end, so that field stays empty and its strength
    // goes into value.
    EXPECT_EQ(Written(WriteBeats, result, "csv"),
              "kind,start,end,value\ntempo,2.000,62.000,120.000\ntempo,70.000,3725.000,95.500\n"
              "beat,2.000,,0.750000\nbeat,2.500,,0.500000\nbeat,3724.001,,1.000000\n");
    // Each beat becomes an entry of no length, with start equal to end; the tempo segments are
    // left out.
    EXPECT_EQ(Written(WriteBeats, result, "edl"), "2.000 2.000 2\n2.500 2.500 2\n3724.001 3724.001 2\n");
    // Here only the tempo segments appear. With a time base of 1/1000 the numbers are
    // milliseconds, so 70 s is written as 70000.
    EXPECT_EQ(Written(WriteBeats, result, "chapters"),
              ";FFMETADATA1\n\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=62000\ntitle=120.0 BPM\n"
              "\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=70000\nEND=3725000\ntitle=95.5 BPM\n");
    // Parsed instead of compared as text, so key order and spacing do not matter. Times are in
    // seconds, already rounded to the millisecond.
    const nlohmann::json json = nlohmann::json::parse(Written(WriteBeats, result, "json"));
    EXPECT_EQ(json["command"], "beats");
    ASSERT_EQ(json["tempoSegments"].size(), 2u);
    EXPECT_EQ(json["tempoSegments"][1]["bpm"], 95.5);
    EXPECT_EQ(json["tempoSegments"][1]["end"], 3725.0);
    ASSERT_EQ(json["beats"].size(), 3u);
    EXPECT_EQ(json["beats"][1]["time"], 2.5);
    EXPECT_EQ(json["beats"][2]["time"], 3724.001);
}

TEST(Results, VideoFrameworkSegmentsAreSceneGroups) {
    FindResult result;
    result.file = "film.mkv";
    result.framework = "video";
    result.sensitivity = 0.5;
    result.mode = 2;
    // With this framework a segment's third value is its scene group, so the outputs call it group
    // and JSON has no rating key.
    result.segments = {{0, 40 * kSecond, 1.0}, {40 * kSecond, 95 * kSecond, 2.0}};
    EXPECT_EQ(WrittenFind(result, "edl"), "0.000 40.000 2\n40.000 95.000 2\n");
    EXPECT_EQ(WrittenFind(result, "csv"), "start,end,length,group\n0.000,40.000,40.000,1\n40.000,95.000,55.000,2\n");
    const nlohmann::json json = nlohmann::json::parse(WrittenFind(result, "json"));
    EXPECT_EQ(json["segments"][1]["group"], 2.0);
    EXPECT_FALSE(json["segments"][1].contains("rating"));
    EXPECT_NE(WrittenFind(result, "chapters").find("title=2 scene group 2\n"), std::string::npos);
}

TEST(Results, PlotHasTheBeatsAndTempoSegments) {
    TempDir dir;
    const BeatResult beats = Beats();
    // Only beats are passed, with null for the other result, so the drawing must hold no polyline.
    ASSERT_TRUE(WritePlot(dir.Path("beats.svg").string(), nullptr, &beats));
    const std::string svg = ReadText(dir.Path("beats.svg"));
    EXPECT_NE(svg.find("120.0 BPM"), std::string::npos);
    EXPECT_NE(svg.find("95.5 BPM"), std::string::npos);
    EXPECT_EQ(svg.find("<polyline"), std::string::npos);
    // An hour of beats: the axis steps by ten minutes, labelled in minutes and seconds.
    EXPECT_NE(svg.find(">60:00<"), std::string::npos);
    EXPECT_NE(svg.find(">10:00<"), std::string::npos);
    // A missing folder is not created: the call returns false.
    EXPECT_FALSE(WritePlot(dir.Path("missing/beats.svg").string(), nullptr, &beats));
}

}  // namespace
}  // namespace VornTest
