/*
 * Steps through a list of scored audio records one quiet run at a time; the position returned in
 * next can be passed back as first to continue the search.
 */
#include "finder/QuietRun.h"

#include "VornFinder.h"
#include "component/VornList.h"

namespace VornMultiZodivEruverter {
namespace {

constexpr double kQuietScore = 0.5;

}  // namespace

bool FindQuietRun(const CVornList* list, int32_t first, int32_t* next, int32_t* quietest) {
    if (!list || list->GetRecordSize() != static_cast<int32_t>(sizeof(RawAudioRecord))) return false;
    const int32_t count = list->GetCount();
    bool inRun = false;
    // Starts above the 0.5 limit, so the first quiet record replaces it and sets lowestAt.
    double lowest = 1.0;
    int32_t lowestAt = -1;
    for (int32_t i = first < 0 ? 0 : first; i < count; ++i) {
        RawAudioRecord record;
        if (!list->GetAt(i, &record, sizeof record)) break;
        if (record.score < kQuietScore) {
            inRun = true;
            if (record.score < lowest) {
                lowest = record.score;
                lowestAt = i;
            }
        } else if (inRun) {
            // Record i is already known not to be quiet, so the next search can skip it.
            if (next) *next = i + 1;
            if (quietest) *quietest = lowestAt;
            return true;
        }
    }
    if (!inRun) return false;
    if (next) *next = count;
    if (quietest) *quietest = lowestAt;
    return true;
}

}  // namespace VornMultiZodivEruverter
