// Reads the audio of a source through the host's media conversion library
// and reduces it to band-energy records, one every 1024 input frames.
#ifndef VORN_CONVERTER_AUDIODATACONTAINER_H
#define VORN_CONVERTER_AUDIODATACONTAINER_H

#include <cstdint>
#include <vector>

#include "converter/KaConTool.h"
#include "VornConvert.h"
#include "VornMedia.h"

namespace VornMultiZodivEruverter {

struct EnergyRecord {
    int64_t time;       // 100-ns units, absolute in the source
    double energy;      // of bins 384 to 639 of the quarter-rate spectrum
    double localMean;   // 0 after parsing; written by PickBeats
};

class CAudioDataContainer {
public:
    // Empty: duration 0, zeroed wave format, no records, nothing loaded.
    CAudioDataContainer();
    // Releases the convert manager and unloads the conversion library.
    virtual ~CAudioDataContainer();
    CAudioDataContainer(const CAudioDataContainer&) = delete;
    CAudioDataContainer& operator=(const CAudioDataContainer&) = delete;

    // Reloads the conversion library, opens `source` with `option` (both the
    // library's own, handed on unchanged) and reads [start, end) of it (end 0
    // or past the duration: to the end). Returns null on success, the
    // library's own error object from OpenSource, GetWaveFormat or Seek
    // unchanged, or an error of "CAudioDataContainer::ParseSource" (code 14)
    // or "CMediaInfoExtractor::ParseSource" (code 1; code 15 "user break" when
    // `progress` asks to stop). Failures before reading starts keep the
    // records of an earlier parse; once reading starts the records are
    // replaced (after a user break: those read so far). The library stays
    // loaded afterwards, so an error object it made must be released before
    // the next parse or the container's destruction.
    IZulError* ParseSource(const void* source, uint32_t option, int64_t start, int64_t end,
                           IProgressCallback* progress);

    // Asks the source's filter graph to move the source filter's end time to
    // `end` and reconnects the filter. false, with a debugger message for
    // most steps, when the graph lacks a part or a call fails.
    bool ExtendSource(IConvertSource* source, int64_t end);

    int64_t GetDuration() const { return m_duration; }
    const VornCom::WAVEFORMATEX& GetWaveFormat() const { return m_waveFormat; }
    VornCom::WAVEFORMATEX& WaveFormat() { return m_waveFormat; }
    std::vector<EnergyRecord>& Records() { return m_records; }
    const std::vector<EnergyRecord>& Records() const { return m_records; }
    CKaConTool& Tool() { return m_tool; }
    const CKaConTool& Tool() const { return m_tool; }

private:
    IZulError* ReadSource(IConvertSource* source, int64_t start, int64_t end, IProgressCallback* progress);

    int64_t m_duration;
    VornCom::WAVEFORMATEX m_waveFormat;
    std::vector<EnergyRecord> m_records;
    CKaConTool m_tool;
};

}  // namespace VornMultiZodivEruverter

#endif
