/*
 * Compares ToJson with hand-written JSON for one tempo segment and one beat, then for an empty
 * result. The times are binary fractions such as 2.125, so that exact equality can hold.
 */
#include "analysis/beats/BeatsJson.h"

#include <gtest/gtest.h>

namespace vorn::analysis::beats {
namespace {

TEST(BeatsJsonTest, WritesTheListsUnderTheirKeysInSeconds) {
    BeatResult result;
    result.tempo.push_back({FromSeconds(1.5), FromSeconds(9.25), 100.0, 140.0, 0.75});
    result.beats.push_back({FromSeconds(2.125), 1.25, 0.5});
    const nlohmann::json json = ToJson(result);
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "tempo": [{"start": 1.5, "end": 9.25, "bpmStart": 100.0, "bpmEnd": 140.0, "confidence": 0.75}],
        "beats": [{"time": 2.125, "strength": 1.25, "confidence": 0.5}]})");
    EXPECT_EQ(json, expected);
    // The keys come out in alphabetical order, and empty lists are written as [] rather than left
    // out.
    EXPECT_EQ(ToJson(BeatResult{}).dump(), R"({"beats":[],"tempo":[]})");
}

}  // namespace
}  // namespace vorn::analysis::beats
