// The audio-video scan's scene detector: cuts the pictures into scenes at
// breaks of their brightness course, at crossings of the dark level (fades
// to and from black) and at a forced break time, and accumulates the
// luminance of each scene.
#ifndef VORN_FINDER_SCENEDETECTOR_H
#define VORN_FINDER_SCENEDETECTOR_H

#include <cstdint>

#include "sampling/FrameAccumulator.h"
#include "VornError.h"

namespace VornMultiZodivEruverter {

class CVornSceneDetector {
public:
    // The scene that AddFrame() closed; times relative to the seek position.
    struct ClosedScene {
        int32_t number;
        int64_t startTime;
        int64_t endTime;  // start of the scene's last picture
        CFrameAccumulator* accumulator;
    };

    CVornSceneDetector();
    // Resets and frees the accumulator's blocks.
    ~CVornSceneDetector();
    CVornSceneDetector(const CVornSceneDetector&) = delete;
    CVornSceneDetector& operator=(const CVornSceneDetector&) = delete;

    // Sizes the detector for width x height luminance planes. Returns null,
    // or an error of "CVornSceneDetector::Initialize": "invalid resolution"
    // for a size below 1 or a pixel count beyond 32 bits, "cannot allocate
    // local frame buffer" / "cannot allocate temporal frame buffer"; after an
    // error no picture is kept or accumulated.
    IZulError* Initialize(int32_t width, int32_t height);
    // Takes the next picture's luminance plane (PixelCount() bytes) and its
    // time (100 ns, relative). true when a scene was closed: GetClosedScene()
    // then describes it, and its accumulator is finished until the next call.
    // A null plane, or a detector that was never sized, changes nothing.
    bool AddFrame(const uint8_t* plane, int64_t time);
    // Empties the history and frees its pictures; the forced break stays.
    void Reset();

    // From the first picture after `time` on, the next scene closes as soon
    // as six pictures are in the history; with fewer the break only disarms.
    void ArmForcedBreak(int64_t time) {
        m_forcedBreakArmed = 1;
        m_forcedBreakTime = time;
    }
    bool ForcedBreakArmed() const { return m_forcedBreakArmed != 0; }

    const ClosedScene& GetClosedScene() const { return m_closedScene; }
    int32_t PixelCount() const { return m_pixelCount; }
    int32_t SceneCount() const { return m_sceneCount; }

    // Mean luminance at or below which a picture is dark.
    static constexpr float kDarkLevel = 19.0f;

private:
    struct Entry {
        double mean;
        int64_t time;
        uint8_t* picture;
    };
    static constexpr int kHistory = 6;

    bool IsSceneChange() const;
    void CloseScene();
    void Accumulate(const Entry& entry);

    int32_t m_sceneCount;
    int32_t m_pixelCount;
    int32_t m_historyCount;  // pictures before the current one, 0 to 5
    CFrameAccumulator m_accumulator;
    Entry m_history[kHistory];
    ClosedScene m_closedScene;
    int64_t m_sceneStartTime;
    uint8_t m_resetPending;
    float m_darkLevel;
    uint8_t m_keepPictures;
    uint8_t m_forcedBreakArmed;
    int64_t m_forcedBreakTime;
};

}  // namespace VornMultiZodivEruverter

#endif
