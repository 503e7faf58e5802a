// The content analyzer's state files: LoadState on a fresh analyzer, every
// detector, and SaveState after it.
#include <cstdint>
#include <cstdio>

#include "analyzer/ContentAnalyzer.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Quiet.h"

using namespace VornMultiZodivEruverter;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VornFuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte holds the settings and the rest is the state file, which may be empty.
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const std::string path = VornFuzz::ScratchPath("analyzer", ".state");
    const std::string saved = VornFuzz::ScratchPath("analyzer-saved", ".state");
    if (!VornFuzz::WriteFile(path, data + 1, size - 1)) return 0;

    auto* analyzer = new CVornContentAnalyzer();
    analyzer->AddRef();
    // The analyzer is initialised before LoadState, the same order as in the feed harness's round
    // trip.
    analyzer->Initialize();
    if (analyzer->LoadState(VornFuzz::Wide(path).c_str()) == VornCom::kSOk) {
        analyzer->NeedsAudio();
        analyzer->NeedsVideo();
        const VornCom::IID* const kinds[] = {&IID_IBlackSceneDetector, &IID_ISceneDetector, &IID_IContentDetector};
        // Runs parallel to `kinds`: flags[k] goes to the detector kinds[k]. Bits 0 and 1 of
        // `choice` switch two of the content flags.
        const uint32_t flags[] = {0, kSceneUseColor | kSceneCombineSegments,
                                  kContentCheckLogo | kContentCheckBoundingBox | kContentAddCommercialRating |
                                      (choice & 1 ? kContentAddClipRating : 0) | (choice & 2 ? kContentUseBeat : 0)};
        for (int k = 0; k < 3; ++k) {
            ISegmentDetector* detector = nullptr;
            // Nothing was handed out here, so there is no detector to release.
            if (analyzer->QueryInterface(*kinds[k], reinterpret_cast<void**>(&detector)) != VornCom::kSOk) continue;
            // The upper six bits scale the default parameter from 0 to about 1.97; a choice of 128
            // gives 32 / 32.0, the default itself.
            if (detector->Detect(detector->GetDefaultParameter() * ((choice >> 2) / 32.0), flags[k]) == VornCom::kSOk) {
                DetectedSegment segment{};
                for (int32_t i = 0; i < detector->GetSegmentCount(); ++i) detector->GetSegment(i, &segment);
            }
            detector->Release();
        }
        // Saves after the detectors have run, so whatever they changed in the analyzer is covered
        // too.
        analyzer->SaveState(VornFuzz::Wide(saved).c_str());
    }
    analyzer->Release();
    // Both names are reused by the next input in this process, so neither file may be left behind.
    std::remove(path.c_str());
    std::remove(saved.c_str());
    return 0;
}
