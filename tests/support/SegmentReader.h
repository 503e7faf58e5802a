// Reading back the segments of a detector or of a content list through
// their interfaces; every read is checked.
#ifndef VORN_TESTS_SUPPORT_SEGMENTREADER_H
#define VORN_TESTS_SUPPORT_SEGMENTREADER_H

#include <gtest/gtest.h>

#include <vector>

#include "VornAnalyzer.h"
#include "VornFinder.h"

namespace VornTest {

// A failed read is recorded as a test failure but doesn't stop the loop, so the result keeps one
// entry per index and later segments stay at their own positions. A count of 0 gives an empty
// vector.
inline std::vector<VornMultiZodivEruverter::DetectedSegment> ReadSegments(
    VornMultiZodivEruverter::ISegmentDetector* detector) {
    std::vector<VornMultiZodivEruverter::DetectedSegment> segments;
    for (int32_t i = 0; i < detector->GetSegmentCount(); ++i) {
        // Zeroed first, so a read that fails without writing adds zeros, not indeterminate values.
        VornMultiZodivEruverter::DetectedSegment segment{};
        EXPECT_EQ(detector->GetSegment(i, &segment), VornCom::kSOk);
        segments.push_back(segment);
    }
    return segments;
}

// Works like the detector's reader, except that GetAt reports success as a truth value. The list
// isn't released here; the caller's reference stays as it was.
inline std::vector<VornMultiZodivEruverter::ContentSegment> ReadSegments(
    VornMultiZodivEruverter::IVornContentList* list) {
    std::vector<VornMultiZodivEruverter::ContentSegment> segments;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        VornMultiZodivEruverter::ContentSegment segment{};
        EXPECT_TRUE(list->GetAt(i, &segment));
        segments.push_back(segment);
    }
    return segments;
}

}  // namespace VornTest

#endif
