/*
 * Cuts a stream of luminance planes into scenes with a sliding window of six pictures. AddFrame()
 * stores each picture and its mean in the window, then tests for a break between entries 2 and 3,
 * so a break is noticed two pictures after the new scene begins. Pictures from entry 3 on wait
 * outside the accumulator until it is clear which scene they belong to. CloseScene() finishes the
 * accumulator, and its reset is put off to the next AddFrame() so that the caller can read the
 * closed scene in between.
 */
#include "finder/SceneDetector.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "finder/ContinuityPredictionError.h"
#include "component/FormatBounds.h"
#include "dsp/SumBytes.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

// A break of the brightness course that neither side's extrapolation
// explains within this many levels closes a scene.
constexpr double kBreakError = 3.0;

}  // namespace

CVornSceneDetector::CVornSceneDetector()
    : m_sceneCount(0),
      m_pixelCount(0),
      m_historyCount(0),
      m_history(),
      m_closedScene(),
      m_sceneStartTime(0),
      m_resetPending(1),
      m_darkLevel(kDarkLevel),
      m_keepPictures(0),
      m_forcedBreakArmed(0),
      m_forcedBreakTime(0) {
    // Null pictures let Reset() run on a detector that was never sized.
    for (Entry& entry : m_history) entry = {-1.0, -1, nullptr};
}

CVornSceneDetector::~CVornSceneDetector() {
    Reset();
    m_accumulator.Free();
}

// The pixel count stays, so AddFrame() can still find breaks afterwards, but without accumulating
// pictures.
void CVornSceneDetector::Reset() {
    for (Entry& entry : m_history) {
        delete[] entry.picture;
        entry = {-1.0, -1, nullptr};
    }
    m_sceneCount = 0;
    m_historyCount = 0;
    m_resetPending = 1;
    m_closedScene = ClosedScene();
    // Without pictures nothing can be kept until the next Initialize.
    m_keepPictures = 0;
}

IZulError* CVornSceneDetector::Initialize(int32_t width, int32_t height) {
    const VornChar* const source = VORN_TEXT("CVornSceneDetector::Initialize");
    Reset();
    // Multiplied in 64 bits so that the range check sees the true product: 70000 x 70000 is
    // 4900000000, too large for 32 bits.
    const int64_t pixels = int64_t{width} * height;
    if (width < 1 || height < 1 || pixels > std::numeric_limits<int32_t>::max() || !PictureWithinBounds(width, height)) {
        return MakeError(ErrInvalidArgument, source, VORN_TEXT("invalid resolution"));
    }
    m_pixelCount = static_cast<int32_t>(pixels);
    if (!m_accumulator.Init(width, height)) {
        return MakeError(ErrNoResource, source, VORN_TEXT("cannot allocate local frame buffer"));
    }
    for (Entry& entry : m_history) {
        entry.picture = new (std::nothrow) uint8_t[static_cast<size_t>(m_pixelCount)];
        if (!entry.picture) {
            // Frees the pictures allocated before the failing one; the remaining entries are still
            // null.
            Reset();
            return MakeError(ErrNoResource, source, VORN_TEXT("cannot allocate temporal frame buffer"));
        }
        std::memset(entry.picture, 0, static_cast<size_t>(m_pixelCount));
    }
    m_keepPictures = 1;
    return nullptr;
}

void CVornSceneDetector::Accumulate(const Entry& entry) {
    if (m_keepPictures) m_accumulator.AddFrame(entry.picture);
}

bool CVornSceneDetector::IsSceneChange() const {
    // The current picture is already stored but not yet counted, so a count of 5 means six entries
    // are filled.
    if (m_historyCount + 1 < kHistory) return false;
    const double a = m_history[0].mean;
    const double b = m_history[1].mean;
    const double c = m_history[2].mean;
    const double d = m_history[3].mean;
    const double e = m_history[4].mean;
    const double f = m_history[5].mean;
    const double dark = m_darkLevel;
    // Three means at or above the dark level and then one below it, such as 40, 35, 22, 10 with a
    // level of 19; the next line tests the opposite crossing.
    if (d < dark && a >= dark && b >= dark && c >= dark) return true;
    if (d > dark && a < dark && b < dark && c < dark) return true;
    return ContinuityPredictionError(a, b, c, d, e, f) >= kBreakError;
}

// The boundary lies between entries 2 and 3: entries 3 to 5 open the next scene.
void CVornSceneDetector::CloseScene() {
    if (m_accumulator.HasSums()) m_accumulator.Finish();
    m_closedScene = {m_sceneCount, m_sceneStartTime, m_history[2].time, &m_accumulator};
    m_accumulator.startTime = m_sceneStartTime;
    m_accumulator.stopTime = m_history[2].time;
    m_accumulator.complete = 1;
    m_resetPending = 1;
    ++m_sceneCount;
    // Read before the swap below, which moves entry 3 to entry 0 and clears its old place.
    m_sceneStartTime = m_history[3].time;
    for (int k = 0; k < 3; ++k) {
        // Swapping whole entries moves the picture buffers along, so each buffer keeps exactly one
        // owner.
        std::swap(m_history[k], m_history[k + 3]);
        m_history[k + 3].mean = 0.0;
        m_history[k + 3].time = 0;
    }
    // AddFrame() raises this to 3, the number of pictures carried over into the new scene.
    m_historyCount = 2;
}

bool CVornSceneDetector::AddFrame(const uint8_t* plane, int64_t time) {
    if (!plane || m_pixelCount < 1) return false;
    Entry& current = m_history[m_historyCount];
    current.mean = static_cast<double>(SumBytesWide(plane, m_pixelCount)) / m_pixelCount;
    current.time = time;
    if (m_keepPictures && current.picture) std::memcpy(current.picture, plane, static_cast<size_t>(m_pixelCount));

    // True only for the first picture after construction or Reset(), since closing a scene leaves
    // pictures in the window.
    if (m_historyCount == 0) {
        m_sceneStartTime = time;
        m_sceneCount = 0;
        m_resetPending = 1;
    }
    if (m_resetPending) {
        if (m_keepPictures) {
            m_accumulator.Reset();
            // After a closed scene this adds the three carried-over pictures, which have not been
            // accumulated yet.
            for (int k = 0; k < m_historyCount; ++k) Accumulate(m_history[k]);
        }
        m_resetPending = 0;
    }

    bool change = false;
    if (m_forcedBreakArmed && time > m_forcedBreakTime) {
        m_forcedBreakArmed = 0;
        change = m_historyCount >= kHistory - 1;
    } else {
        change = IsSceneChange();
    }

    if (change) {
        CloseScene();
    } else if (m_historyCount < 3) {
        Accumulate(m_history[m_historyCount]);
    } else if (m_historyCount == kHistory - 1) {
        // No break lies before entry 3, so it joins the current scene; the shift below then makes
        // it entry 2.
        Accumulate(m_history[3]);
    }

    if (m_historyCount < kHistory - 1) {
        ++m_historyCount;
    } else {
        // The oldest picture buffer is reused for the next picture instead of being freed.
        Entry first = m_history[0];
        for (int k = 0; k + 1 < kHistory; ++k) m_history[k] = m_history[k + 1];
        m_history[kHistory - 1] = {0.0, 0, first.picture};
    }
    return change;
}

}  // namespace VornMultiZodivEruverter
