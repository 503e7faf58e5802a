// Raw record lists built by hand for the finder's tests.
#ifndef VORN_TESTS_FINDERTESTSUPPORT_H
#define VORN_TESTS_FINDERTESTSUPPORT_H

#include <cstring>
#include <vector>

#include "VornFinder.h"
#include "component/VornList.h"

namespace VornTest {

using namespace VornMultiZodivEruverter;

constexpr int64_t kSecond = 10000000;

inline RawAudioRecord AudioRecord(int64_t time, double level, double score = 0.0, float video = 0.0f) {
    RawAudioRecord record;
    std::memset(&record, 0, sizeof record);
    record.time = time;
    record.level = level;
    record.score = score;
    record.videoValue = video;
    return record;
}

// A list holding `records`, indexed, with one reference for the caller.
template <class Record>
CVornList* MakeList(const std::vector<Record>& records) {
    auto* list = new CVornList(sizeof(Record));
    for (const Record& record : records) list->Append(&record, sizeof record);
    list->BuildIndex();
    return list;
}

template <class Record>
std::vector<Record> ReadAll(const CVornList& list) {
    std::vector<Record> records(static_cast<size_t>(list.GetCount()));
    for (size_t i = 0; i < records.size(); ++i) list.GetAt(static_cast<int32_t>(i), &records[i], sizeof(Record));
    return records;
}

}  // namespace VornTest

#endif
