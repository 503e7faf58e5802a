// Whether each sparsely analysed picture shows the static logo and the
// picture area (letterbox or pillarbox bars) of the pictures around it.
#ifndef VORN_SAMPLING_BLOCKVIDEOANALYZER_H
#define VORN_SAMPLING_BLOCKVIDEOANALYZER_H

#include "sampling/BoundingBox.h"
#include "sampling/FrameAccumulator.h"
#include "sampling/LogoTool.h"
#include "sampling/SampleAnalyzer.h"

namespace VornMultiZodivEruverter {

// The first delivered picture and every 48th after it is analysed: its Y
// plane goes into one of 48 history slots. From the 49th analysed picture
// on, the 47 other stored pictures are accumulated, their logo edges and
// bounding box found, and two records added before the oldest slot is
// replaced: BackwardVideoContinuity (the current picture against that
// history, at its time) and ForwardVideoContinuity (the oldest stored
// picture against it, at the oldest picture's time).
class CBlockVideoAnalyzer final : public CSampleAnalyzer {
public:
    static constexpr int32_t kSlotCount = 48;

    explicit CBlockVideoAnalyzer(IVornConfigurablePropertyBag* bag);
    ~CBlockVideoAnalyzer() override;

    // kEUnexpected without a video format or for a width x height below 1 or
    // beyond 32 bits; kEInvalidArg for an average time per frame of 0 (after
    // the trace "time per frame : %d \n"); kEOutOfMemory when the
    // accumulators or the slots cannot be allocated (no slot is then held).
    HResult Begin() override;
    // Frees the slots and closes both continuity lists.
    HResult End() override;
    // kEInvalidArg for a sample shorter than the Y plane; kEUnexpected when
    // the logo cannot be extracted (trace "**** error **** \n"; the picture is
    // not stored and the next one is analysed).
    HResult ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;

    int32_t FrameSize() const { return m_frameSize; }
    int64_t StoredCount() const { return m_storedCount; }
    bool HoldsSlots() const { return m_slotBlocks[0] != nullptr; }

private:
    void FreeSlots();

    int32_t m_frameSize;
    int32_t m_skipCounter;  // 0..47: pictures since the last analysed one
    uint8_t* m_slotBlocks[kSlotCount];
    uint8_t* m_slots[kSlotCount];  // 16-byte aligned inside the blocks
    int64_t m_slotTimes[kSlotCount];
    CFrameAccumulator m_history;
    CFrameAccumulator m_picture;
    int64_t m_storedCount;
    CLogoTool m_logoTool;
    CBoundingBoxTool m_boxTool;
};

}  // namespace VornMultiZodivEruverter

#endif
