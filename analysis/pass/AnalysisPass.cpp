/*
 * Analyses a media file in one pass by decoding each stream once and sharing the samples among
 * several consumers on threads of their own. Two Decode threads fill the queues of the
 * ReplaySource objects, which the finder and the beat detector read as sources, and of the
 * StreamReader objects, which feed the analyzer and the listeners. Meanwhile the calling thread
 * reports progress and turns a user break into a cancel flag and stopped queues. Once the threads
 * are joined, the lists are collected, the stages decide, and the state is saved if asked for.
 * LoadState collects from such saved state without decoding.
 */
#include "analysis/pass/AnalysisPass.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "analysis/Released.h"
#include "analysis/pass/PassError.h"
#include "analysis/pass/ReplaySource.h"
#include "analysis/pass/SampleQueue.h"
#include "analysis/pass/SilentSource.h"
#include "analysis/stages/StageSet.h"
#include "analysis/stages/StageState.h"
#include "platform/VornString.h"

namespace vorn::analysis {

using namespace VornMultiZodivEruverter;

namespace {

// How often the calling thread reports progress and asks for a break.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// Progress positions per region.
constexpr int32_t kProgressRange = 1000;
// LoadBeatState refuses any other number. Region, formats and list entries are stored by position,
// so a change of their order needs a new one.
constexpr int kBeatStateSchema = 1;
constexpr const char* kFinderStateFile = "finder.state";
constexpr const char* kAnalyzerStateFile = "analyzer.state";
constexpr const char* kBeatStateFile = "beats.json";

PassOutcome Outcome(PassStatus status, std::string message) { return {status, std::move(message)}; }

// The outcome an error object of an object or of the conversion library calls for.
PassOutcome FromError(IZulError* error) {
    // The error is only read here; releasing it stays with the caller, who must do so after this
    // call.
    const int32_t code = error->GetCode();
    const std::string source = VornPlatform::ToUtf8(error->GetSource());
    const std::string message = VornPlatform::ToUtf8(error->GetMessage());
    // Tested before the source, so that a break raised inside the conversion library does not
    // count as bad input.
    if (code == ErrUserBreak) return Outcome(PassStatus::UserBreak, "user break");
    const std::string line = "error " + std::to_string(code) + " " + source + ": " + message;
    // rfind from position 0 is a prefix test: errors whose source begins with this text blame the
    // input, the others the analysis.
    return Outcome(source.rfind("CVornCodec", 0) == 0 ? PassStatus::BadInput : PassStatus::Failed, line);
}

// The cast makes a negative result print as its bit pattern: -1 gives 0xFFFFFFFF.
std::string Hex(VornCom::HResult result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

// The objects' break query; their progress is the pass's to report.
class BreakQuery final : public IProgressCallback {
public:
    explicit BreakQuery(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    // The counts are constant because the object lives on Run's stack. Run joins the threads that
    // use it before it goes out of scope.
    uint32_t VORN_STDCALL AddRef() override { return 1; }
    uint32_t VORN_STDCALL Release() override { return 1; }
    void OnProgress(int32_t, int32_t, double, double, double) override {}
    // Called on the finder's and the beat detector's threads. They see only the flag, so the
    // caller's progress object is used by the calling thread alone.
    bool IsUserBreak() override { return m_cancel.load(); }

private:
    const std::atomic<bool>& m_cancel;
};

// A reader of both streams on a thread of its own, each stream in time
// order: the region's audio, then its pictures, or (interleaved) whichever
// comes first, so that it never holds the pictures back while the audio is
// decoded. Times handed on are absolute.
class StreamReader {
public:
    // The shared lock doubles as the mark of interleaving: the private constructor derives
    // m_interleaved from its being there.
    StreamReader(const PassOptions& depths, int64_t start, bool interleaved)
        : StreamReader(depths, start, interleaved ? std::make_shared<QueueLock>() : nullptr) {}
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;
    virtual ~StreamReader() { Join(); }

    // Apart from the constructor because the new thread calls the virtual methods, which need the
    // derived object complete.
    void Start() { m_thread = std::thread([this] { Read(); }); }
    // May be called again: Run joins each reader and the destructors then do so once more.
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // For a break only. Read finds the queues closed and leaves out End.
    void Cancel() {
        audio.Close();
        video.Close();
    }

    // Run hands the addresses of both queues to the decoders, so a reader must stay in place until
    // these are joined.
    SampleQueue audio;
    SampleQueue video;

protected:
    // These three run on the reader's own thread, one call at a time.
    virtual void Audio(const SharedSample& sample, int64_t start, int64_t end) = 0;
    virtual void Video(const SharedSample& sample, int64_t start, int64_t end) = 0;
    virtual void End() = 0;

private:
    // Both queues share `lock` when the reader takes the streams interleaved.
    StreamReader(const PassOptions& depths, int64_t start, const std::shared_ptr<QueueLock>& lock)
        : audio(depths.audioQueueDepth, lock), video(depths.videoQueueDepth, lock), m_start(start),
          m_interleaved(lock != nullptr) {}

    void Read() {
        if (m_interleaved) {
            bool isAudio = false;
            // Sample times count from the region's start, so m_start is added to get the file's: a
            // sample at 2 s in a region from 60 s is passed on as 62 s.
            while (SampleRef sample = SampleQueue::PopEither(audio, video, &isAudio)) {
                if (isAudio) {
                    Audio(*sample, m_start + sample->Start(), m_start + sample->End());
                } else {
                    Video(*sample, m_start + sample->Start(), m_start + sample->End());
                }
            }
        } else {
            while (SampleRef sample = audio.Pop()) Audio(*sample, m_start + sample->Start(), m_start + sample->End());
            while (SampleRef sample = video.Pop()) Video(*sample, m_start + sample->Start(), m_start + sample->End());
        }
        // After a break the analyzer is not finished and a listener gets no OnEnd, so a call of
        // End means that the streams were not cut off by Cancel.
        if (!audio.Closed() && !video.Closed()) End();
    }

    const int64_t m_start;
    const bool m_interleaved;
    std::thread m_thread;
};

// The analyzer's audio and video analyzers fill lists of their own: it takes
// the streams interleaved.
class AnalyzerReader final : public StreamReader {
public:
    AnalyzerReader(const PassOptions& depths, int64_t start, IVornContentAnalyzer* analyzer)
        : StreamReader(depths, start, true), m_analyzer(analyzer) {}
    // Joins here and not just in the base: by the time the base's destructor runs, the overrides
    // the thread calls are gone. Each derived reader needs this.
    ~AnalyzerReader() override { Join(); }

protected:
    void Audio(const SharedSample& sample, int64_t start, int64_t end) override {
        m_analyzer->AddAudioSample(sample.Data(), sample.Length(), start, end);
    }
    void Video(const SharedSample& sample, int64_t start, int64_t end) override {
        m_analyzer->AddVideoSample(sample.Data(), sample.Length(), start, end);
    }
    void End() override {
        // Both streams, begun by Run, are ended before the analysis is finished. Collect asks for
        // the detectors only after this thread has been joined.
        m_analyzer->EndVideo();
        m_analyzer->EndAudio();
        m_analyzer->FinishAnalysis();
    }

private:
    IVornContentAnalyzer* const m_analyzer;
};

class ListenerReader final : public StreamReader {
public:
    // A listener is promised every audio buffer before the first picture.
    ListenerReader(const PassOptions& depths, int64_t start, PassListener* listener, const StreamFormats& formats)
        : StreamReader(depths, start, false), m_listener(listener), m_formats(formats) {}
    ~ListenerReader() override { Join(); }

protected:
    void Audio(const SharedSample& sample, int64_t start, int64_t) override {
        // The audio is taken as 16-bit PCM. Two channels make 4 bytes a frame, so a sample of 4096
        // bytes holds 1024 frames. The test for zero also guards the division below.
        const size_t frameBytes = static_cast<size_t>(m_formats.channels) * sizeof(int16_t);
        if (frameBytes == 0 || !sample.Data() || sample.Length() <= 0) return;
        AudioBlock block;
        // The block points into the sample's own memory and copies nothing.
        block.pcm = reinterpret_cast<const int16_t*>(sample.Data());
        block.frames = static_cast<size_t>(sample.Length()) / frameBytes;
        block.channels = m_formats.channels;
        block.sampleRate = m_formats.sampleRate;
        block.start = start;
        m_listener->OnAudio(block);
    }
    void Video(const SharedSample& sample, int64_t start, int64_t end) override {
        const int width = m_formats.width;
        const int height = m_formats.height;
        // Half the size rounded up, so that an odd last column or row keeps its chroma: a width of
        // 719 gives 360.
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        const size_t lumaBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
        const size_t chromaBytes = static_cast<size_t>(chromaWidth) * static_cast<size_t>(chromaHeight);
        // A picture of 720 x 576 needs 414720 + 2 * 103680 = 622080 bytes; a shorter sample is
        // passed over, since the planes would reach past its end. The sign is tested before the
        // cast, which would turn a negative length into a huge one.
        if (!sample.Data() || sample.Length() < 0 || static_cast<size_t>(sample.Length()) < lumaBytes + 2 * chromaBytes) {
            return;
        }
        Picture picture;
        picture.y = sample.Data();
        // The planes follow one another without row padding, in the order Y, V, U. Exchanging the
        // two chroma pointers would exchange the colours.
        picture.v = picture.y + lumaBytes;
        picture.u = picture.v + chromaBytes;
        picture.width = width;
        picture.height = height;
        picture.yStride = width;
        picture.chromaStride = chromaWidth;
        picture.start = start;
        picture.stop = end;
        m_listener->OnPicture(picture);
    }
    void End() override { m_listener->OnEnd(); }

private:
    PassListener* const m_listener;
    const StreamFormats m_formats;
};

// Where one stream's decoding goes: the replays read as the stream's own
// source would be, the readers get the region's samples.
struct StreamTargets {
    // Pointers only: Run owns the objects and keeps them until the decoders have been joined.
    std::vector<ReplaySource*> replays;
    std::vector<SampleQueue*> readers;
};

struct DecoderState {
    // Written by the decoder's thread and read by Run's progress loop meanwhile, hence atomic.
    std::atomic<int64_t> position{0};  // start of the last sample, relative
    std::atomic<bool> ended{false};
};

// Decodes one stream once: every sample goes to each replay still reading
// and, when it starts inside the region, to every reader. Ends at the
// stream's end, at a decoding failure, after a break, or once the region
// is behind and no replay reads any more.
void Decode(IConvertSource* source, int64_t start, int64_t range, const StreamTargets& targets,
            const std::atomic<bool>& cancel, DecoderState* state, std::string* failure) {
    // A failed seek still runs through the end of this function, so that the consumers learn that
    // nothing will come. `failure` is read only after the thread is joined.
    if (IZulError* error = source->Seek(start)) {
        *failure = FromError(error).message;
        error->Release();
    } else {
        while (!cancel.load()) {
            IConvertSample* raw = source->GetNextSample();
            if (!raw) break;
            const SampleRef sample(new SharedSample(raw));
            bool replayed = false;
            // Push stands before the || so that it runs for each replay; the other way round, the
            // first replay to take a sample would keep it from the next. A failed sample goes to
            // the replays too, but never to the readers.
            for (ReplaySource* replay : targets.replays) replayed = replay->Queue().Push(sample) || replayed;
            // Only the start counts: a sample that begins just inside the region and runs past its
            // end is handed over whole, one that begins exactly at the end is not.
            const bool inRegion = !sample->Failed() && sample->Start() < range;
            if (inRegion) {
                for (SampleQueue* reader : targets.readers) reader->Push(sample);
            }
            if (!sample->Failed()) state->position.store(sample->Start());
            // Inside the region decoding goes on for the readers even when no replay reads any
            // more. Past it, one replay still reading is enough to continue.
            if (sample->Failed() || (!inRegion && !replayed)) break;
        }
    }
    // Each way out of the loop leads here. The consumers wait for the end of their queues, so
    // leaving earlier would keep Run's joins from returning.
    source->Stop();
    for (ReplaySource* replay : targets.replays) replay->Queue().EndOfStream();
    for (SampleQueue* reader : targets.readers) reader->EndOfStream();
    state->ended.store(true);
}

// mkstemp writes the chosen name over the X's and creates the file. Only the name is wanted, so
// the descriptor is closed at once; the caller removes the file. Empty when none could be created.
std::string TempPath() {
    std::error_code failed;
    std::string pattern = (std::filesystem::temp_directory_path(failed) / "vorn-records-XXXXXX").string();
    const int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) return {};
    close(descriptor);
    return pattern;
}

// The raw audio records as the finder's WriteState prints them.
std::vector<FinderRecord> ReadFinderRecords(IVornContentFinder* finder) {
    // A failure here leaves the list empty or short and does not fail the pass; the records are an
    // extra beside the segments.
    std::vector<FinderRecord> records;
    const std::string path = TempPath();
    if (path.empty()) return records;
    if (IZulError* error = finder->WriteState(VornPlatform::FromUtf8(path).c_str())) {
        error->Release();
    } else {
        std::ifstream file(path);
        FinderRecord record;
        double time = 0.0;
        // Five numbers to a record, the time in seconds. Reading stops at the first one that does
        // not parse, and an incomplete last record is dropped.
        while (file >> time >> record.level >> record.videoValue >> record.auxValue >> record.score) {
            record.time = FromSeconds(time);
            records.push_back(record);
        }
    }
    std::remove(path.c_str());
    return records;
}

// Asks the analyzer for one detector, runs it and hands its segments to `take` in index order.
// `used` receives the parameter it ran with, the option's or else the detector's default, so that
// the result can tell it.
template <class Detector>
PassOutcome RunDetector(IVornContentAnalyzer* analyzer, const VornCom::IID& iid, const char* name,
                        std::optional<double> parameter, uint32_t flags, double* used,
                        const std::function<void(const DetectedSegment&)>& take) {
    Released<Detector> detector;
    const VornCom::HResult asked = analyzer->QueryInterface(iid, reinterpret_cast<void**>(&detector.object));
    // Both are tested, so that a success without an object is not followed through a null pointer.
    if (asked != VornCom::kSOk || !detector.object) {
        return Outcome(PassStatus::Unavailable, std::string("the analyzer offers no ") + name + " (" + Hex(asked) + ")");
    }
    *used = parameter.value_or(detector.object->GetDefaultParameter());
    const VornCom::HResult detected = detector.object->Detect(*used, flags);
    if (detected != VornCom::kSOk) {
        return Outcome(PassStatus::Failed, std::string("the ") + name + " failed (" + Hex(detected) + ")");
    }
    for (int32_t i = 0; i < detector.object->GetSegmentCount(); ++i) {
        DetectedSegment segment{};
        // A segment the detector does not deliver is left out and the rest still come.
        if (detector.object->GetSegment(i, &segment) == VornCom::kSOk) take(segment);
    }
    return {};
}

// The lists of the finder and the analyzer with the options' parameters.
PassOutcome Collect(IVornContentFinder* finder, IVornContentAnalyzer* analyzer, const PassOptions& options,
                    AnalysisResult* result) {
    // Run and LoadState share this function, so saved state can be evaluated with other
    // sensitivities without decoding again. The values really used, defaults included, go into the
    // result.
    AnalysisParameters& used = result->parameters;
    used.finderSensitivity = options.finderSensitivity.value_or(finder->GetDefaultParameter());
    used.finderMode = options.finderMode;
    Released<IVornContentList> list;
    if (IZulError* error = finder->GetContent(used.finderSensitivity, used.finderMode, &list.object)) {
        // The outcome is made first, because its text comes from the error that is released next.
        const PassOutcome outcome = FromError(error);
        error->Release();
        return outcome;
    }
    for (int32_t i = 0; i < list.object->GetCount(); ++i) {
        ContentSegment segment{};
        if (list.object->GetAt(i, &segment)) result->segments.push_back({segment.start, segment.end, segment.value});
    }
    result->finderRecords = ReadFinderRecords(finder);

    PassOutcome outcome = RunDetector<IBlackSceneDetector>(
        analyzer, IID_IBlackSceneDetector, "black scene detector", options.blackThreshold, 0, &used.blackThreshold,
        [result](const DetectedSegment& s) { result->blackScenes.push_back({s.start, s.stop, s.value}); });
    // The first detector to fail ends the collecting; the lists filled before it stay in `result`.
    if (!outcome.ok()) return outcome;
    outcome = RunDetector<ISceneDetector>(
        analyzer, IID_ISceneDetector, "scene detector", options.sceneThreshold, kSceneFlags, &used.sceneThreshold,
        [result](const DetectedSegment& s) {
            // The detector reports the scene's id as a floating-point value. Rounding makes 2.9999
            // the id 3, where a plain cast would give 2.
            result->scenes.push_back({s.start, s.stop, static_cast<int>(std::lround(s.value))});
        });
    if (!outcome.ok()) return outcome;
    return RunDetector<IContentDetector>(
        analyzer, IID_IContentDetector, "content detector", options.contentSensitivity, kContentFlags,
        &used.contentSensitivity,
        [result](const DetectedSegment& s) { result->contentSegments.push_back({s.start, s.stop, s.value}); });
}

// Needs a detector whose AnalyzeSource has already run. The sensitivity is noted first because
// SaveBeatState writes it from the result.
PassOutcome CollectBeats(IVornBeatDetector* beats, double sensitivity, AnalysisResult* result) {
    result->parameters.beatSensitivity = sensitivity;
    if (IZulError* error = beats->DetectBeats(sensitivity)) {
        const PassOutcome outcome = FromError(error);
        error->Release();
        return outcome;
    }
    for (int32_t i = 0; i < beats->GetTempoSegmentCount(); ++i) {
        int64_t start = 0;
        int64_t end = 0;
        float tempo = 0.0f;
        // The tempo arrives through a float and is kept only when the call reports success.
        if (beats->GetTempoSegment(i, &start, &end, &tempo)) result->tempoSegments.push_back({start, end, tempo});
    }
    for (int32_t i = 0; i < beats->GetBeatCount(); ++i) {
        result->beats.push_back({beats->GetBeatTime(i), beats->GetBeatStrength(i)});
    }
    return {};
}

// The beat lists and what the pass read: the beat detector keeps no state file.
bool SaveBeatState(const std::filesystem::path& path, const AnalysisResult& result) {
    nlohmann::ordered_json json;
    json["schema"] = kBeatStateSchema;
    json["file"] = result.file;
    json["region"] = {result.region.start, result.region.end};
    json["formats"] = {result.formats.width, result.formats.height, result.formats.frameHns, result.formats.channels,
                       result.formats.sampleRate};
    json["sensitivity"] = result.parameters.beatSensitivity;
    // Written only when true; LoadBeatState reads a missing key as false.
    if (result.silentAudio) json["silentAudio"] = true;
    nlohmann::ordered_json tempo = nlohmann::ordered_json::array();
    for (const TempoSegment& s : result.tempoSegments) tempo.push_back({s.start, s.end, s.bpm});
    nlohmann::ordered_json beats = nlohmann::ordered_json::array();
    for (const Beat& b : result.beats) beats.push_back({b.time, b.strength});
    json["tempoSegments"] = tempo;
    json["beats"] = beats;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << json.dump() << '\n';
    // Without the flush, a write that fails late, on a full disk for example, would show only
    // after the stream had been tested.
    file.flush();
    return static_cast<bool>(file);
}

bool LoadBeatState(const std::filesystem::path& path, AnalysisResult* result) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    try {
        const nlohmann::json json = nlohmann::json::parse(file);
        // Checked before any field is taken, since another layout could hold the same keys with
        // other meanings.
        if (json.at("schema").get<int>() != kBeatStateSchema) return false;
        // Fills `result` as it reads, so it may be partly filled when a later field fails. The
        // positions must match those SaveBeatState writes.
        result->file = json.at("file").get<std::string>();
        result->region = {json.at("region").at(0).get<Hns>(), json.at("region").at(1).get<Hns>()};
        const nlohmann::json& formats = json.at("formats");
        result->formats = {formats.at(0).get<int>(), formats.at(1).get<int>(), formats.at(2).get<Hns>(),
                           formats.at(3).get<int>(), formats.at(4).get<int>()};
        result->parameters.beatSensitivity = json.at("sensitivity").get<double>();
        result->silentAudio = json.value("silentAudio", false);
        for (const nlohmann::json& s : json.at("tempoSegments")) {
            result->tempoSegments.push_back({s.at(0).get<Hns>(), s.at(1).get<Hns>(), s.at(2).get<double>()});
        }
        // Appends, so the lists have to be empty on entry; LoadState clears the result first.
        for (const nlohmann::json& b : json.at("beats")) result->beats.push_back({b.at(0).get<Hns>(), b.at(1).get<double>()});
    } catch (const nlohmann::json::exception&) {
        // Covers text that does not parse as well as missing keys and values of the wrong type.
        return false;
    }
    return true;
}

// On success the caller owns the new object, here through a Released holder; on failure *out is
// left as it was. The cast goes straight from the untyped pointer, so Interface must be the one
// the class hands out.
template <class Interface>
PassOutcome Create(const PassServices& services, const VornCom::CLSID& classId, const char* name, Interface** out) {
    void* object = nullptr;
    // Without a creating function the call takes the same path as a refused one.
    const VornCom::HResult created = services.createObject ? services.createObject(&classId, &object) : VornCom::kEUnexpected;
    if (created != VornCom::kSOk || !object) {
        return Outcome(PassStatus::Unavailable,
                       std::string("the component offers no ") + name + " (CreateObject answered " + Hex(created) + ")");
    }
    *out = static_cast<Interface*>(object);
    return {};
}

// *code (may be null) receives the library's error code on failure.
PassOutcome OpenStream(const PassServices& services, const std::string& path, uint32_t option, IConvertSource** out,
                       int32_t* code = nullptr) {
    if (!services.manager) return Outcome(PassStatus::Unavailable, "no media conversion library");
    const VornPlatform::VornString wide = VornPlatform::FromUtf8(path);
    IZulError* error = services.manager->OpenSource(wide.c_str(), option, out, 0);
    if (error) {
        // Whatever the failed call left behind is released and the pointer cleared, so that the
        // caller's holder does not release it a second time.
        if (*out) (*out)->Release();
        *out = nullptr;
        PassOutcome outcome = FromError(error);
        // Text and code are both taken before the error is released.
        if (code) *code = error->GetCode();
        error->Release();
        // Replaces whatever status FromError chose: a stream that does not open counts as bad
        // input.
        outcome.status = PassStatus::BadInput;
        return outcome;
    }
    return {};
}

std::filesystem::path StateFile(const std::string& dir, const char* name) { return std::filesystem::path(dir) / name; }

}  // namespace

AnalysisPass::AnalysisPass(const PassServices& services, const PassOptions& options)
    : m_services(services), m_options(options) {}

// The listener stays the caller's and must outlive Run, whose reader threads call it. Null is
// ignored.
void AnalysisPass::AddListener(PassListener* listener) {
    if (listener) m_listeners.push_back(listener);
}

// Blocks until the helper threads have ended. The result is emptied at the start and again after a
// break; after other failures it may hold part of the data.
PassOutcome AnalysisPass::Run(const std::string& path, IProgressCallback* progress, AnalysisResult* result) {
    *result = AnalysisResult();
    m_peakAudio = 0;
    m_peakPictures = 0;
    Released<IConvertSource> audio;
    Released<IConvertSource> video;
    // The library decodes on threads of its own, a few samples ahead of the decoders here.
    PassOutcome outcome = OpenStream(m_services, path, kVornCodecVideo | kVornCodecReadAhead, &video.object);
    // Opened first, because a file without pictures ends here; only missing audio has a
    // substitute.
    if (!outcome.ok()) return outcome;
    // A file that opens as video but has no audio stream (the library calls
    // that an unusable argument; an undecodable stream is another failure)
    // is analysed with silence in place of its audio.
    int32_t audioCode = 0;
    outcome = OpenStream(m_services, path, kVornCodecAudio | kVornCodecReadAhead, &audio.object, &audioCode);
    if (!outcome.ok()) {
        const int64_t length = video.object->GetDuration();
        // The silence is made as long as the pictures, so it needs a known duration. Any other
        // code returns the audio's own error.
        if (audioCode != ErrInvalidArgument || length <= 0) return outcome;
        audio.object = new SilentSource(length);
        result->silentAudio = true;
    }

    VornCom::WAVEFORMATEX audioFormat{};
    VornCom::VIDEOINFOHEADER2 videoFormat{};
    if (IZulError* error = audio.object->GetWaveFormat(&audioFormat, sizeof audioFormat)) {
        outcome = FromError(error);
        error->Release();
        return outcome;
    }
    if (IZulError* error = video.object->GetWaveFormat(&videoFormat, sizeof videoFormat)) {
        outcome = FromError(error);
        error->Release();
        return outcome;
    }
    const int64_t duration = video.object->GetDuration();
    const int64_t start = m_options.start;
    // An end from the options wins, then the file's duration. With neither, a quarter of the
    // largest value stands for an open end and leaves room for adding times without overflow.
    const int64_t end = m_options.end ? *m_options.end : duration > 0 ? duration : INT64_MAX / 4;
    if (start >= end) return Outcome(PassStatus::BadRegion, "--start lies at or beyond the end of the file");
    // Decoded samples count from the start, so they are compared with this length: for a region
    // from 100 s to 160 s it is 60 s.
    const int64_t range = end - start;
    result->file = path;
    result->region = {start, end};
    // The height in a bitmap header is negative for top-down pictures; the plane sizes need it
    // positive.
    result->formats = {videoFormat.bmiHeader.width, std::abs(videoFormat.bmiHeader.height), videoFormat.avgTimePerFrame,
                       audioFormat.channels, static_cast<int>(audioFormat.samplesPerSec)};

    Released<IVornContentFinder> finder;
    Released<IVornContentAnalyzer> analyzer;
    Released<IVornBeatDetector> beats;
    if (!(outcome = Create(m_services, CLSID_VornContentFinder, "content finder", &finder.object)).ok()) return outcome;
    if (!(outcome = Create(m_services, CLSID_VornContentAnalyzer, "content analyzer", &analyzer.object)).ok()) {
        return outcome;
    }
    if (!(outcome = Create(m_services, CLSID_VornBeatDetector, "beat detector", &beats.object)).ok()) return outcome;
    if (IZulError* error = finder.object->SetFramework(FrameworkAudioVideo)) {
        outcome = FromError(error);
        error->Release();
        return outcome;
    }
    analyzer.object->Initialize();
    // Both formats have to be accepted before either is set, and both are set before the streams
    // begin.
    if (analyzer.object->CheckVideoFormat(&videoFormat) != VornCom::kSOk ||
        analyzer.object->CheckAudioFormat(&audioFormat) != VornCom::kSOk) {
        return Outcome(PassStatus::BadInput, "the analyzer takes neither the file's picture nor its audio format");
    }
    analyzer.object->SetVideoFormat(&videoFormat);
    analyzer.object->SetAudioFormat(&audioFormat);
    VornCom::HResult begun = analyzer.object->BeginVideo();
    if (begun == VornCom::kSOk) begun = analyzer.object->BeginAudio();
    if (begun != VornCom::kSOk) return Outcome(PassStatus::Failed, "the analyzer cannot begin (" + Hex(begun) + ")");

    std::unique_ptr<StageSet> stages;
    // A copy, so that the stages' listeners join for this run only and do not pile up in the
    // member when Run is called again.
    std::vector<PassListener*> listeners = m_listeners;
    if (m_options.stages) {
        try {
            stages = std::make_unique<StageSet>(m_options.stageOptions);
        } catch (const std::invalid_argument& refused) {
            // Unfit options are caught here, before any thread has started, so returning needs no
            // clean-up.
            return Outcome(PassStatus::BadOptions, refused.what());
        }
        for (PassListener* listener : stages->Listeners()) listeners.push_back(listener);
    }

    Released<ReplaySource> finderAudio;
    Released<ReplaySource> finderVideo;
    Released<ReplaySource> beatAudio;
    // The finder and the beat detector get separate replays of the audio, so that each has its own
    // queue and reads at its own pace.
    finderAudio.object = new ReplaySource(audio.object, start, m_options.audioQueueDepth);
    finderVideo.object = new ReplaySource(video.object, start, m_options.videoQueueDepth);
    beatAudio.object = new ReplaySource(audio.object, start, m_options.audioQueueDepth);
    std::vector<std::unique_ptr<StreamReader>> readers;
    // The analyzer and each listener get a thread of their own, so their work does not run on the
    // decoders' threads.
    readers.push_back(std::make_unique<AnalyzerReader>(m_options, start, analyzer.object));
    for (PassListener* listener : listeners) {
        readers.push_back(std::make_unique<ListenerReader>(m_options, start, listener, result->formats));
    }
    StreamTargets audioTargets{{finderAudio.object, beatAudio.object}, {}};
    StreamTargets videoTargets{{finderVideo.object}, {}};
    for (const auto& reader : readers) {
        // These pointers stay good while `readers` exists, which is why it is cleared only after
        // the decoders are joined.
        audioTargets.readers.push_back(&reader->audio);
        videoTargets.readers.push_back(&reader->video);
    }

    std::atomic<bool> cancel{false};
    BreakQuery breakQuery(cancel);
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    int running = 0;
    std::vector<std::thread> threads;
    auto launch = [&](std::function<void()> work) {
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            // Counted before the thread exists; otherwise the waiting loop could find zero and end
            // while work was still starting.
            ++running;
        }
        threads.emplace_back([&, work = std::move(work)] {
            work();
            // The count changes under the mutex, so the waiting thread cannot miss the last change
            // between its test and its wait.
            std::lock_guard<std::mutex> lock(doneMutex);
            --running;
            doneChanged.notify_all();
        });
    };

    DecoderState audioState;
    DecoderState videoState;
    std::string audioFailure;
    std::string videoFailure;
    Released<IZulError> finderError;
    Released<IZulError> beatError;
    // The consumers start before the decoders that feed them.
    for (const auto& reader : readers) reader->Start();
    launch([&] { Decode(audio.object, start, range, audioTargets, cancel, &audioState, &audioFailure); });
    launch([&] { Decode(video.object, start, range, videoTargets, cancel, &videoState, &videoFailure); });
    launch([&] {
        finderError.object = finder.object->AnalyzeContent(finderVideo.object, finderAudio.object, start, end, 1,
                                                           &breakQuery);
        // Nothing takes samples from these queues once the finder has returned. Stopping them
        // tells Decode that the replays no longer read, so that it can end once the region is
        // past.
        finderAudio.object->Stop();
        finderVideo.object->Stop();
    });
    launch([&] {
        // `vorn beats` hands the detector an end of 0 (to the source's end) unless one is given.
        beatError.object = beats.object->AnalyzeSource(beatAudio.object, kVornCodecHostSource, start,
                                                       m_options.end ? *m_options.end : 0, &breakQuery);
        beatAudio.object->Stop();
    });

    const auto began = std::chrono::steady_clock::now();
    auto fractionOf = [range](const DecoderState& state) {
        // A stream that has ended counts as complete even if its last sample starts before the
        // region's end. The limits below cover positions outside the region, since a replay may
        // read on past it.
        if (state.ended.load()) return 1.0;
        const double f = static_cast<double>(state.position.load()) / static_cast<double>(range);
        return f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
    };
    {
        std::unique_lock<std::mutex> lock(doneMutex);
        while (running > 0) {
            // Wakes when a worker ends or after the interval, whichever is first, and then tests
            // the count again.
            doneChanged.wait_for(lock, kProgressInterval);
            if (running == 0) break;
            // The caller's callback runs without the lock, so a slow one does not hold up workers
            // that want to report their end.
            lock.unlock();
            // After a break the callback is left alone and the loop only waits for the workers.
            if (progress && !cancel.load()) {
                if (progress->IsUserBreak()) {
                    // The flag is set before the queues are stopped, so a thread let go by a queue
                    // finds it already set. The flag by itself would not reach a thread waiting on
                    // a queue.
                    cancel.store(true);
                    finderAudio.object->Stop();
                    finderVideo.object->Stop();
                    beatAudio.object->Stop();
                    for (const auto& reader : readers) reader->Cancel();
                } else {
                    // The stream that is further behind decides.
                    const double fraction = std::min(fractionOf(audioState), fractionOf(videoState));
                    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                    // Assumes an even pace: a quarter done after 10 s leaves 10 * 0.75 / 0.25 = 30
                    // s. Before the first progress it is 0, which avoids the division.
                    const double remaining = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
                    progress->OnProgress(static_cast<int32_t>(fraction * kProgressRange), kProgressRange, fraction,
                                         ToSeconds(range), remaining);
                }
            }
            lock.lock();
        }
    }
    // The decoders end the readers' queues, so they are joined first and the readers after them.
    for (std::thread& thread : threads) thread.join();
    for (const auto& reader : readers) reader->Join();
    for (const auto& reader : readers) {
        // The peaks are read once no thread touches the queues any more, and before `readers` is
        // cleared.
        m_peakAudio = std::max(m_peakAudio, reader->audio.Peak());
        m_peakPictures = std::max(m_peakPictures, reader->video.Peak());
    }
    m_peakAudio = std::max({m_peakAudio, finderAudio.object->Queue().Peak(), beatAudio.object->Queue().Peak()});
    m_peakPictures = std::max(m_peakPictures, finderVideo.object->Queue().Peak());
    readers.clear();

    // Asks once more for a break that came after the last poll. It goes before the errors below,
    // because stopping the queues may itself have made the finder or the detector report one.
    if (cancel.load() || (progress && progress->IsUserBreak())) {
        *result = AnalysisResult();
        return Outcome(PassStatus::UserBreak, "user break");
    }
    if (finderError.object) return FromError(finderError.object);
    if (beatError.object) return FromError(beatError.object);
    if (!audioFailure.empty()) return Outcome(PassStatus::BadInput, audioFailure);
    if (!videoFailure.empty()) return Outcome(PassStatus::BadInput, videoFailure);

    if (!(outcome = Collect(finder.object, analyzer.object, m_options, result)).ok()) return outcome;
    outcome = CollectBeats(beats.object, m_options.beatSensitivity.value_or(kDefaultBeatSensitivity), result);
    if (!outcome.ok()) return outcome;
    // Comes after the collecting because it works on the same result, and before the saving, which
    // writes what the stages put there.
    if (stages) stages->Decide(result);

    if (!m_options.saveStateDir.empty()) {
        const std::string& dir = m_options.saveStateDir;
        std::error_code failed;
        // A failure here is not reported by itself; the first write into the directory then fails
        // and is.
        std::filesystem::create_directories(dir, failed);
        if (IZulError* error = finder.object->SaveState(VornPlatform::FromUtf8(StateFile(dir, kFinderStateFile)).c_str())) {
            error->Release();
            return Outcome(PassStatus::OutputFailed, "cannot write the finder's state into " + dir);
        }
        // The first failure ends the chain, and files written before it stay in the directory. The
        // stages' file is written only when they have results.
        if (analyzer.object->SaveState(VornPlatform::FromUtf8(StateFile(dir, kAnalyzerStateFile)).c_str()) !=
                VornCom::kSOk ||
            !SaveBeatState(StateFile(dir, kBeatStateFile), *result) ||
            (result->stages.present && !SaveStageState(StateFile(dir, kStageStateFile).string(), result->stages))) {
            return Outcome(PassStatus::OutputFailed, "cannot write the state files into " + dir);
        }
    }
    return {};
}

PassOutcome AnalysisPass::LoadState(const std::string& dir, AnalysisResult* result) {
    *result = AnalysisResult();
    // Read first: this file alone gives the path, region and formats, which the finder's and the
    // analyzer's states do not supply here.
    if (!LoadBeatState(StateFile(dir, kBeatStateFile), result)) {
        return Outcome(PassStatus::BadInput, "no state of a pass in " + dir + " (" + kBeatStateFile + ")");
    }
    Released<IVornContentFinder> finder;
    Released<IVornContentAnalyzer> analyzer;
    PassOutcome outcome = Create(m_services, CLSID_VornContentFinder, "content finder", &finder.object);
    if (!outcome.ok()) return outcome;
    if (!(outcome = Create(m_services, CLSID_VornContentAnalyzer, "content analyzer", &analyzer.object)).ok()) {
        return outcome;
    }
    if (IZulError* error = finder.object->SetFramework(FrameworkAudioVideo)) {
        outcome = FromError(error);
        error->Release();
        return outcome;
    }
    if (IZulError* error = finder.object->LoadState(VornPlatform::FromUtf8(StateFile(dir, kFinderStateFile)).c_str())) {
        outcome = FromError(error);
        error->Release();
        // Whatever the finder calls its error, a state that does not load counts as bad input.
        outcome.status = PassStatus::BadInput;
        return outcome;
    }
    analyzer.object->Initialize();
    const VornCom::HResult loaded =
        analyzer.object->LoadState(VornPlatform::FromUtf8(StateFile(dir, kAnalyzerStateFile)).c_str());
    if (loaded != VornCom::kSOk) {
        return Outcome(PassStatus::BadInput, "cannot load the analyzer's state from " + dir + " (" + Hex(loaded) + ")");
    }
    // The beats are the saved ones; the state has nothing to pick others from.
    const double beatSensitivity = result->parameters.beatSensitivity;
    // Runs with this object's options, not the saved pass's, so the segments and scenes may differ
    // from those of the first run.
    outcome = Collect(finder.object, analyzer.object, m_options, result);
    result->parameters.beatSensitivity = beatSensitivity;
    // A pass saved without stage results wrote no such file, so the answer of this call does not
    // change the outcome.
    if (outcome.ok() && m_options.stages) LoadStageState(StateFile(dir, kStageStateFile).string(), &result->stages);
    return outcome;
}

}  // namespace vorn::analysis
