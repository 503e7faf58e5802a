// The content analyzer: a property bag of seventeen feature properties, the
// five sample analyzers that fill it from the host's samples, and the
// segment detectors that read it.
#ifndef VORN_ANALYZER_CONTENTANALYZER_H
#define VORN_ANALYZER_CONTENTANALYZER_H

#include "analyzer/AnalyzerProperties.h"
#include "properties/PropertyBag.h"
#include "component/RefCounted.h"
#include "VornAnalyzer.h"

namespace VornMultiZodivEruverter {

class CSampleAnalyzer;

class CVornContentAnalyzer final : public CRefCounted<IVornContentAnalyzer> {
public:
    static constexpr int32_t kMaxAnalyzers = 255;
    static constexpr int32_t kPropertyCount = 17;

    // Created with no reference; the factory adds the host's.
    CVornContentAnalyzer();

    HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override;
    HResult Initialize() override;
    void TraceState() override;
    HResult CheckVideoFormat(const VornCom::VIDEOINFOHEADER2* format) override;
    HResult SetVideoFormat(const VornCom::VIDEOINFOHEADER2* format) override;
    HResult CheckAudioFormat(const VornCom::WAVEFORMATEX* format) override;
    HResult SetAudioFormat(const VornCom::WAVEFORMATEX* format) override;
    HResult AddVideoSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;
    HResult AddAudioSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) override;
    HResult FinishAnalysis() override;
    HResult SaveState(const VornChar* path) override;
    HResult LoadState(const VornChar* path) override;
    bool NeedsAudio() override { return m_needsAudio; }
    bool NeedsVideo() override { return m_needsVideo; }
    HResult BeginVideo() override;
    HResult EndVideo() override;
    HResult BeginAudio() override;
    HResult EndAudio() override;

    // For the component's own tests.
    VornPropertyBag::CPropertyBag& Bag() { return m_bag; }

private:
    ~CVornContentAnalyzer() override;

    // Empties the derived properties of the video (or audio) records and
    // lets them compute once more, from the next data.
    void RearmDerived(bool video, bool audio);
    // As the bag's ResetProperty: rearms, then updates the bag, so that the
    // lists of the other stream, when complete, are derived from at once.
    void RestartDerived(bool video, bool audio);
    // The properties and the sample analyzers; kEOutOfMemory when one of
    // them cannot be had.
    HResult MakeStages();
    // Appends the records of a state file; kSOk, or kEOutOfMemory.
    HResult ReadStateFile(std::FILE* file);

    VornPropertyBag::CPropertyBag m_bag;
    DerivedProperties m_derived;
    CSampleAnalyzer* m_videoAnalyzers[kMaxAnalyzers];
    CSampleAnalyzer* m_audioAnalyzers[kMaxAnalyzers];
    int32_t m_videoAnalyzerCount;
    int32_t m_audioAnalyzerCount;
    bool m_needsAudio;
    bool m_needsVideo;
    bool m_initialized;
    HResult m_initialization;  // what Initialize answered first
};

}  // namespace VornMultiZodivEruverter

#endif
