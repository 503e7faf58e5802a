#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/FinderTestSupport.h"
#include "finder/RawScoring.h"

namespace VornTest {
namespace {

std::vector<RawAudioRecord> LevelRecords(const std::vector<double>& levels) {
    std::vector<RawAudioRecord> records;
    for (size_t i = 0; i < levels.size(); ++i) records.push_back(AudioRecord(static_cast<int64_t>(i) * 1000000, levels[i]));
    return records;
}

std::vector<double> Scores(const CVornList& list) {
    std::vector<double> scores;
    for (const auto& record : ReadAll<RawAudioRecord>(list)) scores.push_back(record.score);
    return scores;
}

TEST(ScoreAudioGaps, AllSilentRecordsScoreZero) {
    CVornList* list = MakeList(LevelRecords(std::vector<double>(40, 0.0)));
    ScoreAudioGaps(list);
    for (double score : Scores(*list)) EXPECT_EQ(score, 0.0);
    list->Release();
}

TEST(ScoreAudioGaps, EachClosedQuietRunKeepsItsFirstQuietestRecord) {
    // Quiet records sit at the floor level (score 0), loud ones far above.
    CVornList* list = MakeList(LevelRecords({5, 0.1, 0.1, 0.1, 5, 5, 0.1, 0.1, 5, 0.1, 0.1}));
    ScoreAudioGaps(list);
    const auto s = Scores(*list);
    const std::vector<double> quiet = {0.0, 0.0, 1.0, 1.0, -1, -1, 0.0, 1.0, -1, 0.0, 0.0};
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        if (quiet[i] < 0) {
            EXPECT_GT(s[i], 1.0);
            EXPECT_DOUBLE_EQ(s[i], s[4]);
        } else {
            EXPECT_EQ(s[i], quiet[i]);  // the open run at the end is left as it is
        }
    }
    list->Release();
}

TEST(ScoreAudioGaps, TheDensityValleyMapsToHalf) {
    // Scores before normalising: 0 (level 1, four records), 0.4 (level b,
    // four) and 0.8 (level c, six). The density's lowest point after its
    // first fall lies between the first two clusters, at 0.2, so every score
    // is divided by 0.4. No b record is part of a closed quiet run.
    const double u = 5.6 / 133.6;
    const double b = 1 + u;
    const double c = 1 + 2 * u;
    CVornList* list = MakeList(LevelRecords({1, c, b, c, 1, c, b, c, 1, c, b, c, b, 1}));
    ScoreAudioGaps(list);
    const auto s = Scores(*list);
    for (int i : {2, 6, 10, 12}) EXPECT_NEAR(s[i], 1.0, 1e-9);
    for (int i : {1, 3, 5, 7, 9, 11}) EXPECT_NEAR(s[i], 2.0, 1e-9);
    for (int i : {0, 4, 8, 13}) EXPECT_EQ(s[i], 0.0);
    list->Release();
}

TEST(ScoreAudioVideo, AQuietChangeOfFramingIsTheStrongestCut) {
    CVornList* list = MakeList(std::vector<RawAudioRecord>{
        AudioRecord(0, 0.1, 0, 1.0f),   // quiet, same framing
        AudioRecord(1, 0.1, 0, 0.0f),   // quiet, framing changed
        AudioRecord(2, 50.0, 0, 1.0f),  // loud, same framing
        AudioRecord(3, 50.0, 0, 0.5f),
    });
    ScoreAudioVideo(list);
    const auto s = Scores(*list);
    EXPECT_EQ(s[1], 0.0);
    EXPECT_GT(s[0], 0.0);
    EXPECT_GT(s[2], 0.9);
    EXPECT_LT(s[0], s[3]);
    EXPECT_LT(s[3], s[2]);
    list->Release();
}

TEST(ScoreAudioVideo, AllSilentAudioHasNoLoudnessRatherThanNaN) {
    CVornList* list = MakeList(std::vector<RawAudioRecord>{AudioRecord(0, 0, 0, 1.0f), AudioRecord(1, 0, 0, 0.2f)});
    ScoreAudioVideo(list);
    const auto s = Scores(*list);
    EXPECT_EQ(s[1], 0.0);
    EXPECT_FALSE(std::isnan(s[0]));
    EXPECT_GT(s[0], 0.0);
    list->Release();
}

TEST(ScoreRawData, ScoresAsTheFrameworkAsks) {
    const auto records = LevelRecords({5, 0.1, 0.1, 5, 5, 0.1, 5});
    CVornList* gaps = MakeList(records);
    ScoreAudioGaps(gaps);

    // The audio-video framework without video values is scored as audio.
    CVornList* list = MakeList(records);
    EXPECT_TRUE(ScoreRawData(list, FrameworkAudioVideo));
    EXPECT_EQ(Scores(*list), Scores(*gaps));

    CVornList* untouched = MakeList(records);
    EXPECT_TRUE(ScoreRawData(untouched, FrameworkVideo));
    EXPECT_FALSE(ScoreRawData(untouched, 0));
    EXPECT_FALSE(ScoreRawData(nullptr, FrameworkAudio));
    for (double score : Scores(*untouched)) EXPECT_EQ(score, 0.0);

    gaps->Release();
    list->Release();
    untouched->Release();
}

}  // namespace
}  // namespace VornTest
