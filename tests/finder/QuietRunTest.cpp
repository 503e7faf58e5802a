/*
 * Checks the search for the next run of quiet records, those scoring below 0.5, in a list of
 * scored audio records. Each case builds a list from plain scores, searches from a given index,
 * and compares the quietest record and the index where the next search continues. A search without
 * a result must leave both outputs untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "finder/QuietRun.h"
#include "VornFinder.h"
#include "component/VornList.h"

namespace VornMultiZodivEruverter {
namespace {

// Turns scores into audio records 100 ms apart, so list index and position in the vector agree.
// The index is built once all records are appended. The caller releases the list.
CVornList* ScoreList(const std::vector<double>& scores) {
    auto* list = new CVornList(sizeof(RawAudioRecord));
    for (size_t i = 0; i < scores.size(); ++i) {
        RawAudioRecord record{};
        record.time = static_cast<int64_t>(i) * 1000000;
        record.score = scores[i];
        list->Append(&record, sizeof record);
    }
    list->BuildIndex();
    return list;
}

// The expected `next` lies one past the loud record that closes the run, or at the list's size
// when the run is still open. In the third case the run covers 1 to 3, record 4 closes it, and
// `next` is 5; of the two equal scores of 0.2, index 2 wins.
struct RunCase {
    const char* name;
    std::vector<double> scores;
    int32_t first;
    bool found;
    int32_t next;
    int32_t quietest;
};

TEST(FindQuietRun, FindsTheQuietestRecordOfTheNextRun) {
    const RunCase cases[] = {
        {"empty", {}, 0, false, -7, -7},
        {"all loud", {0.9, 0.5, 0.7}, 0, false, -7, -7},
        {"run closed by a loud record", {0.9, 0.3, 0.2, 0.2, 0.8, 0.1}, 0, true, 5, 2},
        {"run open at the end", {0.9, 0.3, 0.2, 0.2, 0.8, 0.1}, 5, true, 6, 5},
        {"search from behind the first run", {0.9, 0.3, 0.8, 0.9, 0.4, 0.45, 0.6}, 3, true, 7, 4},
        {"equal scores keep the first", {0.4, 0.4, 0.6}, 0, true, 3, 0},
        {"0.5 is not quiet", {0.5, 0.5}, 0, false, -7, -7},
        {"start beyond the list", {0.1, 0.1}, 2, false, -7, -7},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        CVornList* list = ScoreList(c.scores);
        // -7 is no valid index, so finding it afterwards proves that nothing was written.
        int32_t next = -7;
        int32_t quietest = -7;
        EXPECT_EQ(FindQuietRun(list, c.first, &next, &quietest), c.found);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(quietest, c.quietest);
        list->Release();
    }
}

TEST(FindQuietRun, RefusesMissingAndForeignLists) {
    int32_t next = -7;
    int32_t quietest = -7;
    EXPECT_FALSE(FindQuietRun(nullptr, 0, &next, &quietest));
    auto* video = new CVornList(sizeof(RawVideoRecord));
    RawVideoRecord record{};
    // With one record in it, the video list is refused for its kind of record and not for being
    // empty.
    video->Append(&record, sizeof record);
    EXPECT_FALSE(FindQuietRun(video, 0, &next, &quietest));
    EXPECT_EQ(next, -7);
    video->Release();
}

}  // namespace
}  // namespace VornMultiZodivEruverter
