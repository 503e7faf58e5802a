/*
 * Reduces each planar picture to three mean values and appends them as one FrameColor record.
 * Begin takes the Y plane size from the video format and resets the list, ProcessSample derives
 * the positions of the other planes from that size, and End finishes the list.
 */
#include "sampling/FrameColorAnalyzer.h"

#include "properties/PropertyData.h"
#include "dsp/SumBytes.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

HResult CFrameColorAnalyzer::Begin() {
    m_running = false;
    if (!m_bag) return VornCom::kEUnexpected;
    m_frameSize = 0;
    CPropertyData<NativeVideoInfo> format;
    // A missing format leaves the size at 0, so the check below also covers that case.
    if (m_bag->GetValue(&format, 0)) m_frameSize = PictureSize(format.value);
    if (m_frameSize < 1) return VornCom::kEUnexpected;
    m_bag->Recompute(FrameColor::kTypeId);
    m_running = true;
    return VornCom::kSOk;
}

HResult CFrameColorAnalyzer::End() {
    if (!m_bag) return VornCom::kEUnexpected;
    m_running = false;
    m_bag->FinishList(FrameColor::kTypeId);
    return VornCom::kSOk;
}

HResult CFrameColorAnalyzer::ProcessSample(const uint8_t* bytes, int32_t count, int64_t, int64_t) {
    if (!m_bag || !m_running || m_frameSize <= 0) return VornCom::kEUnexpected;
    const int64_t size = m_frameSize;
    const int64_t chroma = size / 4;
    // For 640 x 480, Y takes 307,200 bytes, V the next 76,800, and U starts at 384,000; the sample
    // needs 460,800 bytes.
    const int64_t thirdPlane = 5 * size / 4;
    if (!bytes || count < thirdPlane + chroma) return VornCom::kEInvalidArg;
    // 64-bit sums: an 8K plane sums beyond 32 bits.
    const uint64_t y = SumBytesWide(bytes, m_frameSize);
    // The factor 4 makes up for the quarter-size plane, so all three sums share one divisor: a V
    // plane of 128s still gives 128.
    const uint64_t v = 4 * SumBytesWide(bytes + size, static_cast<int32_t>(chroma));
    const uint64_t u = 4 * SumBytesWide(bytes + thirdPlane, static_cast<int32_t>(chroma));
    const float pixels = static_cast<float>(m_frameSize);
    CPropertyData<FrameColor> record;
    record.value.y = static_cast<float>(y) / pixels;
    record.value.v = static_cast<float>(v) / pixels;
    record.value.u = static_cast<float>(u) / pixels;
    m_bag->AddListValue(&record);
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
