// The beat detector: tempo stretches and beats of the audio of a source that
// the host's media conversion library opens.
#ifndef VORN_BEAT_H
#define VORN_BEAT_H

#include "VornConvert.h"
#include "VornIdentifiers.h"

namespace VornMultiZodivEruverter {

// Interface identifier: CLSID_VornBeatDetector.
class IVornBeatDetector : public IUnknown {
public:
    // Slot 3. Reads [start, end) of the source (end 0: to its end) through the
    // media conversion library and finds the tempo segments. source and option
    // are handed to the library's OpenSource unchanged. progress may be null.
    // A failure keeps the tempo segments of the previous analysis. An error
    // object made by the conversion library lives in that library: release it
    // before the next AnalyzeSource and before the detector, which unload it.
    virtual IZulError* AnalyzeSource(const void* source, uint32_t option, int64_t start, int64_t end,
                                     IProgressCallback* progress) = 0;
    // Slot 4. Picks beats; a higher sensitivity keeps only stronger beats.
    virtual IZulError* DetectBeats(double sensitivity) = 0;
    // Slot 5.
    virtual int32_t GetBeatCount() = 0;
    // Slot 6. 100-ns units; -1 for an index out of range.
    virtual int64_t GetBeatTime(int32_t index) = 0;
    // Slot 7. -1.0 for an index out of range.
    virtual float GetBeatStrength(int32_t index) = 0;
    // Slot 8.
    virtual int32_t GetTempoSegmentCount() = 0;
    // Slot 9. false, nothing written, for an index out of range.
    virtual bool GetTempoSegment(int32_t index, int64_t* start, int64_t* end, float* tempo) = 0;

protected:
    ~IVornBeatDetector() = default;
};

}  // namespace VornMultiZodivEruverter

#endif
