/*
 * Compares sparsely sampled pictures with a sliding history of their neighbours and writes the
 * results as two continuity lists. Begin sizes the two accumulators and the slot ring from the
 * video format, ProcessSample fills the ring and, once it is full, runs the logo and box tools,
 * and End frees the ring and finishes the lists. m_skipCounter chooses which pictures are
 * analysed, while m_storedCount chooses the slot to replace.
 */
#include "sampling/BlockVideoAnalyzer.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "properties/PropertyData.h"
#include "platform/Trace.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

CBlockVideoAnalyzer::CBlockVideoAnalyzer(IVornConfigurablePropertyBag* bag)
    : CSampleAnalyzer(bag), m_frameSize(0), m_skipCounter(0), m_storedCount(0) {
    // The pointers must be null before Begin, because FreeSlots deletes them and HoldsSlots tests
    // the first one.
    for (int32_t i = 0; i < kSlotCount; ++i) {
        m_slotBlocks[i] = nullptr;
        m_slots[i] = nullptr;
        m_slotTimes[i] = 0;
    }
}

CBlockVideoAnalyzer::~CBlockVideoAnalyzer() { FreeSlots(); }

void CBlockVideoAnalyzer::FreeSlots() {
    for (int32_t i = 0; i < kSlotCount; ++i) {
        // The blocks own the memory and m_slots only points into them. Nulling both makes repeated
        // calls harmless, as when the destructor follows End.
        delete[] m_slotBlocks[i];
        m_slotBlocks[i] = nullptr;
        m_slots[i] = nullptr;
    }
}

HResult CBlockVideoAnalyzer::Begin() {
    m_running = false;
    if (!m_bag) return VornCom::kEUnexpected;
    m_frameSize = 0;
    CPropertyData<NativeVideoInfo> format;
    if (m_bag->GetValue(&format, 0)) m_frameSize = PictureSize(format.value);
    if (m_frameSize <= 0) return VornCom::kEUnexpected;
    const int64_t timePerFrame = format.value.avgTimePerFrame;
    VornPlatform::Trace("time per frame : %d \n", static_cast<int32_t>(static_cast<uint32_t>(timePerFrame)));
    if (timePerFrame == 0) return VornCom::kEInvalidArg;

    m_skipCounter = 0;
    m_storedCount = 0;
    // Slots left from an earlier Begin may have another picture size and would leak when the loop
    // below assigns new blocks.
    FreeSlots();
    if (!m_history.Init(format.value.bmiHeader.width, format.value.bmiHeader.height) ||
        !m_picture.Init(format.value.bmiHeader.width, format.value.bmiHeader.height)) {
        return VornCom::kEOutOfMemory;
    }
    // 48 blocks of P + 32 bytes must fit the address space together.
    const uint64_t blockSize = static_cast<uint64_t>(m_frameSize) + 32;
    if (blockSize * kSlotCount > SIZE_MAX / 2) return VornCom::kEOutOfMemory;
    for (int32_t i = 0; i < kSlotCount; ++i) {
        m_slotBlocks[i] = new (std::nothrow) uint8_t[static_cast<size_t>(blockSize)];
        if (!m_slotBlocks[i]) {
            FreeSlots();
            return VornCom::kEOutOfMemory;
        }
        const uintptr_t address = reinterpret_cast<uintptr_t>(m_slotBlocks[i]);
        // Moves up to the next 16-byte boundary: an address ending in 8 advances by 8, and one
        // already aligned by 0 thanks to the outer mask. At most 15 of the 32 extra bytes are
        // used.
        m_slots[i] = m_slotBlocks[i] + ((16 - (address & 15)) & 15);
        m_slotTimes[i] = 0;
    }
    // The lists are reset only after every allocation has succeeded, so a Begin that fails earlier
    // does not touch them.
    m_bag->Recompute(BackwardVideoContinuity::kTypeId);
    m_bag->Recompute(ForwardVideoContinuity::kTypeId);
    m_running = true;
    return VornCom::kSOk;
}

HResult CBlockVideoAnalyzer::End() {
    if (!m_bag) return VornCom::kEUnexpected;
    m_running = false;
    FreeSlots();
    m_bag->FinishList(BackwardVideoContinuity::kTypeId);
    m_bag->FinishList(ForwardVideoContinuity::kTypeId);
    return VornCom::kSOk;
}

HResult CBlockVideoAnalyzer::ProcessSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t) {
    if (!m_bag || !m_running || m_frameSize <= 0) return VornCom::kEUnexpected;
    if (!bytes || m_frameSize > count) return VornCom::kEInvalidArg;
    // After an analysed picture the counter runs from 1 to 47 and wraps to 0, so 47 pictures are
    // passed over.
    if (m_skipCounter != 0) {
        m_skipCounter = (m_skipCounter + 1) % kSlotCount;
        return VornCom::kSOk;
    }
    // In a full ring this slot holds the oldest picture: with 50 stored, s is 2, which holds the
    // third picture, while the other slots hold the 47 after it.
    const int32_t s = static_cast<int32_t>(m_storedCount % kSlotCount);
    if (m_storedCount >= kSlotCount) {
        // The 47 analysed pictures before the current one.
        m_history.Reset();
        for (int32_t j = 0; j < kSlotCount; ++j) {
            if (j != s) m_history.AddFrame(m_slots[j]);
        }
        m_history.Finish();
        // Extract must come before both Match calls below, which test against the edges it keeps.
        // Returning here leaves both counters unchanged, so the next picture meets the same
        // history.
        if (IZulError* error = m_logoTool.Extract(&m_history)) {
            VornPlatform::Trace("**** error **** \n");
            error->Release();
            return VornCom::kEUnexpected;
        }
        BoundingBox historyBox = {0, 0, 0, 0};
        m_boxTool.Compute(&m_history, &historyBox);

        m_picture.Reset();
        m_picture.AddFrame(bytes);
        m_picture.Finish();
        BoundingBox pictureBox = {0, 0, 0, 0};
        m_boxTool.Compute(&m_picture, &pictureBox);
        CPropertyData<BackwardVideoContinuity> backward;
        backward.value.time = start;
        backward.value.logoMatch = m_logoTool.Match(&m_picture);
        backward.value.boxSimilarity = CompareBoundingBoxes(&historyBox, &pictureBox);
        m_bag->AddListValue(&backward);

        m_picture.Reset();
        // The oldest picture has to be measured before the memcpy below overwrites its slot and
        // time.
        m_picture.AddFrame(m_slots[s]);
        m_picture.Finish();
        m_boxTool.Compute(&m_picture, &pictureBox);
        CPropertyData<ForwardVideoContinuity> forward;
        forward.value.time = m_slotTimes[s];
        forward.value.logoMatch = m_logoTool.Match(&m_picture);
        forward.value.boxSimilarity = CompareBoundingBoxes(&historyBox, &pictureBox);
        m_bag->AddListValue(&forward);
    }
    // Copies the Y plane alone, however much longer the sample is, since a slot has room for
    // m_frameSize bytes.
    std::memcpy(m_slots[s], bytes, static_cast<size_t>(m_frameSize));
    m_slotTimes[s] = start;
    ++m_storedCount;
    m_skipCounter = (m_skipCounter + 1) % kSlotCount;
    return VornCom::kSOk;
}

}  // namespace VornMultiZodivEruverter
