/*
 * Turns the times of each sample that arrives between Begin and End into one list record. The data
 * pointer and byte count are ignored, so even an empty sample is recorded.
 */
#include "sampling/VideoTimeAnalyzer.h"

#include "properties/PropertyData.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

HResult CVideoTimeAnalyzer::Begin() {
    // Cleared before the bag check, so that IsRunning reports false after a Begin that fails.
    m_running = false;
    if (!m_bag) return VornCom::kEUnexpected;
    m_bag->Recompute(VideoSampleTime::kTypeId);
    m_running = true;
    return VornCom::kSOk;
}

HResult CVideoTimeAnalyzer::End() {
    if (!m_bag) return VornCom::kEUnexpected;
    m_running = false;
    m_bag->FinishList(VideoSampleTime::kTypeId);
    return VornCom::kSOk;
}

HResult CVideoTimeAnalyzer::ProcessSample(const uint8_t*, int32_t, int64_t start, int64_t stop) {
    if (!m_bag || !m_running) return VornCom::kEUnexpected;
    CPropertyData<VideoSampleTime> record;
    record.value.start = start;
    record.value.stop = stop;
    m_bag->AddListValue(&record);
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
