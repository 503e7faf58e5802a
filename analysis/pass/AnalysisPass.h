// One pass over a recording: it opens the file once through the media
// conversion library, decodes its audio stream once and its video stream
// once, and feeds that one decoding to the content finder (audio-video
// framework), the content analyzer with its three detectors, the beat
// detector and every listener, each on a thread of its own behind bounded
// queues. Each object gives what it gives alone on the same samples.
//
// The finder reads the whole audio before the first picture, so the pictures
// wait in its bounded queue meanwhile; the listeners also take the audio
// first, then the pictures; the analyzer takes both as they come.
#ifndef VORN_ANALYSIS_PASS_ANALYSISPASS_H
#define VORN_ANALYSIS_PASS_ANALYSISPASS_H

#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisResult.h"
#include "analysis/pass/PassListener.h"
#include "analysis/stages/StageOptions.h"
#include "VornCodec.h"
#include "VornComponent.h"

namespace vorn::analysis {

// What the pass needs of the host: the component's factory and the
// conversion library's manager (whose library the beat detector finds by
// name in the process). Both stay the host's.
struct PassServices {
    VornCreateObjectFn createObject = nullptr;
    VornMultiZodivEruverter::IConvertManagerEx5* manager = nullptr;
};

// Each parameter unset takes the object's GetDefaultParameter (the beat
// detector has none: 0.5, as `vorn beats`).
struct PassOptions {
    Hns start = 0;
    std::optional<Hns> end;  // unset: the video stream's duration
    std::optional<double> finderSensitivity;
    int finderMode = 2;  // the finder's GetContent mode
    std::optional<double> blackThreshold;
    std::optional<double> sceneThreshold;
    std::optional<double> contentSensitivity;
    std::optional<double> beatSensitivity;
    // The analysis layer's stages (analysis/stages/StageSet.h) join every
    // pass unless off (a raw pass: the component's lists alone).
    bool stages = true;
    StageOptions stageOptions;
    // Non-empty: the folder (made if missing) that receives the state files
    // after the pass: finder.state, analyzer.state, beats.json and, with the
    // stages, stages.json.
    std::string saveStateDir;
    // Samples waiting for each reader at most: audio buffers are small and
    // come in bursts, pictures are large (a 720 x 576 one takes 622 kB).
    size_t audioQueueDepth = 256;
    size_t videoQueueDepth = 32;
};

constexpr double kDefaultBeatSensitivity = 0.5;

enum class PassStatus {
    Ok,
    UserBreak,      // the progress callback asked to stop
    BadRegion,      // start at or after the end
    BadInput,       // the file cannot be opened, lacks a stream or cannot be decoded
    Unavailable,    // an object of the component is missing
    Failed,         // an object of the component failed
    OutputFailed,   // a state file cannot be written
    BadOptions,     // a stage refuses its settings
};

struct PassOutcome {
    PassStatus status = PassStatus::Ok;
    std::string message;  // one line for the user when status is not Ok
    bool ok() const { return status == PassStatus::Ok; }
};

// The flags of the detectors.
constexpr uint32_t kSceneFlags = 0;
constexpr uint32_t kContentFlags =
    VornMultiZodivEruverter::kContentCheckLogo | VornMultiZodivEruverter::kContentAddCommercialRating;

class AnalysisPass {
public:
    AnalysisPass(const PassServices& services, const PassOptions& options);

    // Listeners get the samples of the next Run; they stay the caller's.
    void AddListener(PassListener* listener);

    // Analyses `path` into *result. progress (may be null) receives the
    // position of the pass in the region (position and range in 1/1000) from
    // the calling thread, a few times a second, and its IsUserBreak stops
    // every object: UserBreak, nothing in *result. Every thread is joined and
    // every sample released when Run returns.
    PassOutcome Run(const std::string& path, VornMultiZodivEruverter::IProgressCallback* progress,
                    AnalysisResult* result);

    // Every list again from the state files of `dir`, with this pass's
    // parameters, without decoding. The beats keep the sensitivity they were
    // saved with (result->parameters.beatSensitivity tells it), the stages'
    // lists the settings and evidence they were saved with (none without
    // stages.json or in a raw pass).
    PassOutcome LoadState(const std::string& dir, AnalysisResult* result);

    // Audio buffers and pictures that waited for one reader at most at once in the last Run.
    size_t PeakAudioQueued() const { return m_peakAudio; }
    size_t PeakPicturesQueued() const { return m_peakPictures; }

private:
    PassServices m_services;
    PassOptions m_options;
    std::vector<PassListener*> m_listeners;
    size_t m_peakAudio = 0;
    size_t m_peakPictures = 0;
};

}  // namespace vorn::analysis

#endif
