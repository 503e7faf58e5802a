/*
 * Takes the host's samples through sets of video and audio analyzers and hands out detectors, all
 * working on the one property bag the object owns. Initialize must come first, as it adds the
 * properties and creates the analyzers. A stream then has its format set, is begun, fed and ended;
 * beginning it also rearms the properties derived from that stream. FinishAnalysis closes the
 * lists and updates the bag, after which the derived results can be read. Calls are forwarded in
 * the order the analyzers were stored.
 */
#include "analyzer/ContentAnalyzer.h"

#include <cstring>
#include <new>

#include "analyzer/AnalyzerProperties.h"
#include "component/FormatBounds.h"
#include "sampling/AudioDataAnalyzer.h"
#include "detectors/BlackSceneDetector.h"
#include "sampling/BlockVideoAnalyzer.h"
#include "component/Boundary.h"
#include "detectors/ContentDetector.h"
#include "sampling/FrameColorAnalyzer.h"
#include "sampling/MinAudioLevelAnalyzer.h"
#include "properties/PropertyData.h"
#include "detectors/SceneDetector.h"
#include "sampling/VideoTimeAnalyzer.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// The added reference belongs to the caller. The cast matters because `out` is untyped: it must
// carry the IUnknown base address, not that of the concrete class.
template <class Detector>
HResult HandOut(Detector* detector, void** out) {
    if (!detector) return VornCom::kEOutOfMemory;
    detector->AddRef();
    *out = static_cast<VornCom::IUnknown*>(detector);
    return VornCom::kSOk;
}

}  // namespace

CVornContentAnalyzer::CVornContentAnalyzer()
    : CRefCounted(0),
      m_videoAnalyzerCount(0),
      m_audioAnalyzerCount(0),
      m_needsAudio(true),
      m_needsVideo(true),
      m_initialized(false),
      m_initialization(VornCom::kSOk) {
    for (int32_t i = 0; i < kMaxAnalyzers; ++i) {
        m_videoAnalyzers[i] = nullptr;
        m_audioAnalyzers[i] = nullptr;
    }
}

// The analyzers were given the address of m_bag, so they are released here, while the bag still
// exists.
CVornContentAnalyzer::~CVornContentAnalyzer() {
    for (int32_t i = 0; i < m_videoAnalyzerCount; ++i) {
        m_videoAnalyzers[i]->Release();
        m_videoAnalyzers[i] = nullptr;
    }
    for (int32_t i = 0; i < m_audioAnalyzerCount; ++i) {
        m_audioAnalyzers[i]->Release();
        m_audioAnalyzers[i] = nullptr;
    }
    // The bag releases the properties when it is destroyed after this body.
}

// Each successful call creates a new detector, so asking twice for one interface gives two
// objects. They read this object's bag through its address.
HResult VORN_STDCALL CVornContentAnalyzer::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    if (iid == IID_IBlackSceneDetector) return HandOut(new (std::nothrow) CBlackSceneDetector(&m_bag), out);
    if (iid == IID_ISceneDetector) return HandOut(new (std::nothrow) CSceneDetector(&m_bag), out);
    if (iid == IID_IContentDetector) return HandOut(new (std::nothrow) CContentDetector(&m_bag), out);
    return VornCom::kENoInterface;
}

HResult CVornContentAnalyzer::Initialize() {
    if (m_initialized) return m_initialization;
    // Set before the attempt, so a failed one is not repeated: a second MakeStages would append
    // another set of analyzers. Later calls get the first answer again.
    m_initialized = true;
    m_initialization = GuardResult([this] { return MakeStages(); });
    return m_initialization;
}

HResult CVornContentAnalyzer::MakeStages() {
    // The properties are added before the analyzers that work on the bag are built. The result is
    // kept for RearmDerived.
    m_derived = AddAnalyzerProperties(m_bag);
    CSampleAnalyzer* const video[] = {new (std::nothrow) CVideoTimeAnalyzer(&m_bag),
                                      new (std::nothrow) CFrameColorAnalyzer(&m_bag),
                                      new (std::nothrow) CBlockVideoAnalyzer(&m_bag)};
    CSampleAnalyzer* const audio[] = {new (std::nothrow) CMinAudioLevelAnalyzer(&m_bag),
                                      new (std::nothrow) CAudioDataAnalyzer(&m_bag)};
    bool complete = true;
    for (CSampleAnalyzer* analyzer : video) {
        // A missing analyzer does not end the loop. Those that were created must still be stored,
        // or the destructor could not release them.
        if (!analyzer) {
            complete = false;
            continue;
        }
        analyzer->AddRef();
        m_videoAnalyzers[m_videoAnalyzerCount++] = analyzer;
    }
    for (CSampleAnalyzer* analyzer : audio) {
        if (!analyzer) {
            complete = false;
            continue;
        }
        analyzer->AddRef();
        m_audioAnalyzers[m_audioAnalyzerCount++] = analyzer;
    }
    m_needsAudio = true;
    m_needsVideo = true;
    return complete ? VornCom::kSOk : VornCom::kEOutOfMemory;
}

// Only tests the format and stores nothing; SetVideoFormat does the storing and does not repeat
// this test.
HResult CVornContentAnalyzer::CheckVideoFormat(const VornCom::VIDEOINFOHEADER2* format) {
    if (!format) return VornCom::kEInvalidArg;
    return format->bmiHeader.compression == VornCom::kFourccYV12 && WithinBounds(*format) ? VornCom::kSOk
                                                                                         : VornCom::kEInvalidArg;
}

HResult CVornContentAnalyzer::SetVideoFormat(const VornCom::VIDEOINFOHEADER2* format) {
    if (!format) return VornCom::kEInvalidArg;
    CPropertyData<NativeVideoInfo> data;
    // Copies the full size of the property's value, so `format` must point to at least that many
    // readable bytes.
    std::memcpy(&data.value, format, sizeof data.value);
    m_bag.SetValue(&data);
    return VornCom::kSOk;
}

HResult CVornContentAnalyzer::CheckAudioFormat(const VornCom::WAVEFORMATEX* format) {
    if (!format) return VornCom::kEInvalidArg;
    const bool pcm = format->formatTag == kFormatPcm || format->formatTag == kFormatExtensible;
    // Both tags need 16 bits per sample: tag 1 with 24 bits is refused.
    return pcm && format->bitsPerSample == 16 && WithinBounds(*format) ? VornCom::kSOk : VornCom::kEInvalidArg;
}

HResult CVornContentAnalyzer::SetAudioFormat(const VornCom::WAVEFORMATEX* format) {
    if (!format) return VornCom::kEInvalidArg;
    CPropertyData<NativeAudioInfo> data;
    std::memcpy(&data.value, format, sizeof data.value);
    m_bag.SetValue(&data);
    return VornCom::kSOk;
}

// A sample with start equal to stop is accepted. Before Initialize there are no analyzers, so a
// valid sample returns kSOk without effect.
HResult CVornContentAnalyzer::AddVideoSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) {
    if (!bytes || count < 1 || start > stop) return VornCom::kEInvalidArg;
    for (int32_t i = 0; i < m_videoAnalyzerCount; ++i) m_videoAnalyzers[i]->ProcessSample(bytes, count, start, stop);
    return VornCom::kSOk;
}

HResult CVornContentAnalyzer::AddAudioSample(const uint8_t* bytes, int32_t count, int64_t start, int64_t stop) {
    if (!bytes || count < 1 || start > stop) return VornCom::kEInvalidArg;
    for (int32_t i = 0; i < m_audioAnalyzerCount; ++i) m_audioAnalyzers[i]->ProcessSample(bytes, count, start, stop);
    return VornCom::kSOk;
}

// Every list is finished before the single update, so that derivation sees all of them complete.
// LoadState ends with this call too, giving loaded and sampled data the same last step.
HResult CVornContentAnalyzer::FinishAnalysis() {
    return GuardResult([&]() -> HResult {
        for (int32_t i = 0; i < m_bag.GetPropertyCount(); ++i) {
            GUID type;
            m_bag.FinishList(*m_bag.GetPropertyId(&type, i));
        }
        m_bag.Update(true);
        return VornCom::kSOk;
    });
}

HResult CVornContentAnalyzer::BeginVideo() {
    // A stored format beyond the bounds is refused before anything is allocated.
    CPropertyData<NativeVideoInfo> format;
    // GetValue is false when no format is stored; the bounds test is then passed over and the
    // analyzers begin anyway.
    if (m_bag.GetValue(&format, 0) && !WithinBounds(format.value)) return VornCom::kEInvalidArg;
    for (int32_t i = 0; i < m_videoAnalyzerCount; ++i) {
        const HResult result = m_videoAnalyzers[i]->Begin();
        if (result != VornCom::kSOk) return result;
    }
    // Reached only when every analyzer has begun, so a failed begin leaves the derived properties
    // alone. The audio ones are not rearmed here.
    RestartDerived(true, false);
    return VornCom::kSOk;
}

// Ends the analyzers only; finishing all lists of the bag is left to FinishAnalysis.
HResult CVornContentAnalyzer::EndVideo() {
    for (int32_t i = 0; i < m_videoAnalyzerCount; ++i) m_videoAnalyzers[i]->End();
    return VornCom::kSOk;
}

HResult CVornContentAnalyzer::BeginAudio() {
    CPropertyData<NativeAudioInfo> format;
    if (m_bag.GetValue(&format, 0) && !WithinBounds(format.value)) return VornCom::kEInvalidArg;
    for (int32_t i = 0; i < m_audioAnalyzerCount; ++i) {
        const HResult result = m_audioAnalyzers[i]->Begin();
        if (result != VornCom::kSOk) return result;
    }
    // The counterpart of BeginVideo: rearms what derives from audio and keeps the video results.
    RestartDerived(false, true);
    return VornCom::kSOk;
}

HResult CVornContentAnalyzer::EndAudio() {
    for (int32_t i = 0; i < m_audioAnalyzerCount; ++i) m_audioAnalyzers[i]->End();
    return VornCom::kSOk;
}

void CVornContentAnalyzer::RearmDerived(bool video, bool audio) { RearmDerivedProperties(m_derived, video, audio); }

void CVornContentAnalyzer::RestartDerived(bool video, bool audio) {
    // Rearming must precede the update, which would otherwise find nothing allowed to compute
    // again.
    RearmDerived(video, audio);
    m_bag.Update(true);
}

}  // namespace VornMultiZodivEruverter
