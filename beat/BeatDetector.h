// The beat detector object handed out by CreateObject.
#ifndef VORN_BEAT_BEATDETECTOR_H
#define VORN_BEAT_BEATDETECTOR_H

#include <vector>

#include "converter/AudioDataContainer.h"
#include "beat/BeatTracking.h"
#include "component/RefCounted.h"
#include "VornBeat.h"

namespace VornMultiZodivEruverter {

// IUnknown and CLSID_VornBeatDetector give the object itself.
struct BeatDetectorInterfaces {
    static bool Has(const VornCom::IID& iid) { return iid == VornCom::IID_IUnknown || iid == CLSID_VornBeatDetector; }
};

class CVornBeatDetector final : public CRefCounted<IVornBeatDetector, QueryTable<BeatDetectorInterfaces>> {
public:
    // Reference count 0; the factory adds the first reference.
    CVornBeatDetector();

    // A failing analysis keeps the tempo segments of the previous one.
    IZulError* AnalyzeSource(const void* source, uint32_t option, int64_t start, int64_t end,
                             IProgressCallback* progress) override;
    // Replaces the beats; needs the records of an analysis.
    IZulError* DetectBeats(double sensitivity) override;
    int32_t GetBeatCount() override;
    int64_t GetBeatTime(int32_t index) override;
    float GetBeatStrength(int32_t index) override;
    int32_t GetTempoSegmentCount() override;
    // Null out pointers are skipped.
    bool GetTempoSegment(int32_t index, int64_t* start, int64_t* end, float* tempo) override;

    const CAudioDataContainer& AudioData() const { return m_audioData; }

private:
    ~CVornBeatDetector() override;

    std::vector<TempoSegment> m_tempoSegments;
    std::vector<Beat> m_beats;
    CAudioDataContainer m_audioData;
};

}  // namespace VornMultiZodivEruverter

#endif
