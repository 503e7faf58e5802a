/*
 * Runs the find and beats commands through the component's objects and routes each command to its
 * runner. RunCommand picks the runner, and for find and beats it then writes the result and the
 * plot. RunFind fills the finder from a fresh scan or a saved state and asks it for content;
 * RunBeats probes the audio, lets the detector analyse it and hands its beats to the optional beat
 * stage. Failures come back as exit statuses, and ReportError prints and releases a component's
 * error object. Ctrl-C is asked for after a scan, before results are read.
 */
#include "host/Commands.h"

#include "host/AnalyzeCommand.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "analysis/Released.h"
#include "analysis/beats/BeatStage.h"
#include "analysis/pass/FeedingSource.h"
#include "host/Libraries.h"
#include "host/ConsoleProgress.h"
#include "platform/VornString.h"
#include "platform/TimeMath.h"

namespace VornHost {
namespace {

using vorn::analysis::Released;
using VornMultiZodivEruverter::kHnsPerSecond;

// Rounds to the nearest unit instead of cutting off, so a decimal fraction stored a hair too low
// does not lose one.
int64_t ToHns(double seconds) { return static_cast<int64_t>(std::llround(seconds * kHnsPerSecond)); }

// Prints the error object as one line and releases it; the exit status it
// calls for, or `status` when given.
int ReportError(const Channels& channels, IZulError* error, int status = -1) {
    const int32_t code = error->GetCode();
    // Both texts are copied before Release, because the error object may be gone after it.
    const std::string source = VornPlatform::ToUtf8(error->GetSource());
    const std::string message = VornPlatform::ToUtf8(error->GetMessage());
    error->Release();
    // Tested ahead of status, so that a break during LoadState still ends as a break and not as
    // bad input.
    if (code == ErrUserBreak) {
        std::fprintf(channels.err, "vorn: user break\n");
        return kExitUserBreak;
    }
    std::fprintf(channels.err, "vorn: error %d %s: %s\n", code, source.c_str(), message.c_str());
    if (status >= 0) return status;
    // Without a given status the source decides: a name that begins with CVornCodec blames the
    // input, any other the analysis.
    return source.rfind("CVornCodec", 0) == 0 ? kExitBadInput : kExitAnalysisFailed;
}

// The input lacks what the command needs: one line, kExitBadInput.
int NothingToAnalyse(const Channels& channels, const std::string& what) {
    std::fprintf(channels.err, "vorn: %s\n", what.c_str());
    return kExitBadInput;
}

// A source that counts the samples it hands out, so that a scan that saw
// none tells the input lacks the stream rather than that the analysis failed.
class CountingSource final : public IConvertSource {
public:
    // Borrows inner without taking a reference, so the owner of the source must outlive this
    // object.
    explicit CountingSource(IConvertSource* inner) : m_inner(inner) {}
    int64_t Samples() const { return m_samples; }

    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID& iid, void** out) override {
        return m_inner->QueryInterface(iid, out);
    }
    // Constant counts: the object lives on the stack of RunFind, and a Release by the finder must
    // not delete it.
    uint32_t VORN_STDCALL AddRef() override { return 2; }
    uint32_t VORN_STDCALL Release() override { return 1; }
    const VornCom::AM_MEDIA_TYPE* GetMediaType() override { return m_inner->GetMediaType(); }
    IZulError* GetWaveFormat(void* destination, int32_t size) override {
        return m_inner->GetWaveFormat(destination, size);
    }
    IZulError* Seek(int64_t start) override { return m_inner->Seek(start); }
    void Stop() override { m_inner->Stop(); }
    IConvertSample* GetNextSample() override {
        IConvertSample* sample = m_inner->GetNextSample();
        if (sample) ++m_samples;
        return sample;
    }
    int64_t GetDuration() override { return m_inner->GetDuration(); }
    int32_t IsUncompressed() override { return m_inner->IsUncompressed(); }

private:
    IConvertSource* m_inner;
    int64_t m_samples = 0;
};

// The raw audio records as WriteState prints them: time, level, ... per line.
std::vector<LevelPoint> ReadLevels(IVornContentFinder* finder) {
    // Reads the levels back from a temporary file the finder writes. A failure yields an empty
    // list and no message, since the segments are already found by then.
    std::vector<LevelPoint> levels;
    std::error_code failed;
    std::string pattern = (std::filesystem::temp_directory_path(failed) / "vorn-levels-XXXXXX").string();
    // mkstemp puts the real name into pattern and creates the file; the descriptor is closed
    // because WriteState is given the name.
    const int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) return levels;
    close(descriptor);
    const char* const path = pattern.c_str();
    if (IZulError* error = finder->WriteState(VornPlatform::FromUtf8(path).c_str())) {
        error->Release();
    } else {
        std::ifstream file(path);
        double time = 0.0;
        double level = 0.0;
        // getline takes up the unused rest of each record; reading ends at the first line that
        // does not begin with two numbers.
        std::string rest;
        while (file >> time >> level && std::getline(file, rest)) levels.push_back({ToHns(time), level});
    }
    // Also needed after a failed WriteState, as mkstemp has already made the file.
    std::remove(path);
    return levels;
}

int Unavailable(const Channels& channels, const char* what, VornCom::HResult result) {
    std::fprintf(channels.err, "vorn: the component offers no %s (CreateObject answered 0x%08X)\n", what,
                 static_cast<unsigned>(result));
    return kExitUnavailable;
}

// Loads the libraries and creates the component's object `classId` into
// `object`: kExitOk, or the exit status of the failure with its line printed.
template <class Interface>
int CreateComponent(Libraries& libraries, const Channels& channels, const VornCom::CLSID& classId,
                    const char* what, Interface** object) {
    std::string message;
    if (!libraries.Load(&message)) {
        std::fprintf(channels.err, "vorn: %s\n", message.c_str());
        return kExitUnavailable;
    }
    VornCom::HResult created = 0;
    *object = static_cast<Interface*>(libraries.CreateComponentObject(classId, &created));
    return *object ? kExitOk : Unavailable(channels, what, created);
}

}  // namespace

// Framework and sensitivity are settled first, then either a state is loaded or the file is
// scanned, and both ways meet at GetContent. The result is filled along the way, so a caller may
// use it only after kExitOk.
int RunFind(const Options& options, const Channels& channels, FindResult* result) {
    Libraries libraries;
    // Declared after libraries so that it is destroyed first, while they still exist.
    Released<IVornContentFinder> finder;
    const int status = CreateComponent(libraries, channels, CLSID_VornContentFinder, "content finder", &finder.object);
    if (status != kExitOk) return status;

    const int32_t framework = options.framework == "audio"   ? FrameworkAudio
                              : options.framework == "video" ? FrameworkVideo
                                                             : FrameworkAudioVideo;
    if (IZulError* error = finder.object->SetFramework(framework)) return ReportError(channels, error);
    result->file = options.file;
    result->framework = options.framework;
    result->mode = options.mode;
    result->sensitivity = options.sensitivity.value_or(finder.object->GetDefaultParameter());

    IZulError* scanError = nullptr;
    if (!options.loadState.empty()) {
        // Opened and closed just to get the system's reason, such as a missing file, into the
        // message.
        if (std::FILE* file = std::fopen(options.loadState.c_str(), "rb")) {
            std::fclose(file);
        } else {
            return NothingToAnalyse(channels, "cannot open the state file '" + options.loadState +
                                                  "': " + std::strerror(errno));
        }
        // A state file that cannot be read is an input that cannot be decoded.
        if (IZulError* error = finder.object->LoadState(VornPlatform::FromUtf8(options.loadState).c_str())) {
            // The status is forced, since a source without the CVornCodec prefix would count as a
            // failed analysis.
            return ReportError(channels, error, kExitBadInput);
        }
        // A count of 4 bytes and no record.
        if (finder.object->GetStateSize() <= 4) {
            return NothingToAnalyse(channels, "the state file '" + options.loadState + "' holds no scan to analyse");
        }
    } else {
        Released<IConvertSource> audio;
        Released<IConvertSource> video;
        IZulError* error = nullptr;
        // The samples decode on threads of the library's, ahead of the finder's work on them.
        if (framework != FrameworkVideo) {
            audio.object = libraries.OpenSource(options.file, kVornCodecAudio | kVornCodecReadAhead, &error);
            if (error) return ReportError(channels, error);
        }
        if (framework != FrameworkAudio) {
            video.object = libraries.OpenSource(options.file, kVornCodecVideo | kVornCodecReadAhead, &error);
            if (error) return ReportError(channels, error);
        }
        // The stream that was not opened is stood in for by the other. With audio alone,
        // video.object is null and both counters wrap the audio source; at least one source is
        // open in each framework.
        CountingSource countedAudio(audio.object ? audio.object : video.object);
        CountingSource countedVideo(video.object ? video.object : audio.object);
        // Both sources are required: a framework that reads one stream gets it twice.
        IConvertSource* videoSource = &countedVideo;
        IConvertSource* audioSource = &countedAudio;
        const int64_t duration = videoSource->GetDuration();
        const int64_t start = ToHns(options.startSeconds);
        // The end is --end if given, else the duration, else a huge value for a source of unknown
        // length; the quarter of INT64_MAX leaves room for sums on it.
        const int64_t end = options.endSeconds ? ToHns(*options.endSeconds) : duration > 0 ? duration : INT64_MAX / 4;
        // Refuses an empty region too: --start 10 with --end 5 stops here. An unknown duration
        // cannot be compared and is passed over.
        if (start >= end || (duration > 0 && start >= duration)) {
            std::fprintf(channels.err, "vorn: --start lies at or beyond the end of the file\n");
            return kExitUsage;
        }
        ConsoleProgress progress(channels.progress ? channels.err : nullptr);
        progress.Begin("find");
        scanError = finder.object->AnalyzeContent(videoSource, audioSource, start, end,
                                                  framework == FrameworkAudioVideo ? 1 : 0, &progress);
        progress.Finish();
        // Counts mean something only after a whole scan; a broken one may have read nothing yet
        // although the stream exists.
        if (!scanError && !BreakRequested()) {
            const bool audioRead = countedAudio.Samples() > 0;
            const bool picturesRead = countedVideo.Samples() > 0;
            if (framework != FrameworkVideo && !audioRead) {
                return NothingToAnalyse(channels, "'" + options.file + "' holds no audio to analyse in the region");
            }
            if (framework != FrameworkAudio && !picturesRead) {
                return NothingToAnalyse(channels, "'" + options.file + "' holds no pictures to analyse in the region");
            }
        }
        // The state file is written only after a complete scan.
        if (!scanError && !BreakRequested() && channels.state) {
            // The finder writes to the state's path and the caller commits it later. A failure
            // here is always an output failure, whatever ReportError answers.
            if (IZulError* error = finder.object->SaveState(VornPlatform::FromUtf8(channels.state->Path()).c_str())) {
                ReportError(channels, error);
                return kExitOutputFailed;
            }
        }
    }
    if (scanError) return ReportError(channels, scanError);
    // Covers a scan that ended on a break without an error object; its partial content must not
    // pass for a result.
    if (BreakRequested()) {
        std::fprintf(channels.err, "vorn: user break\n");
        return kExitUserBreak;
    }

    Released<IVornContentList> list;
    if (IZulError* error = finder.object->GetContent(result->sensitivity, options.mode, &list.object)) {
        return ReportError(channels, error);
    }
    for (int32_t i = 0; i < list.object->GetCount(); ++i) {
        ContentSegment segment{};
        if (list.object->GetAt(i, &segment)) result->segments.push_back({segment.start, segment.end, segment.value});
    }
    if (!options.plot.empty() && framework != FrameworkVideo) result->levels = ReadLevels(finder.object);
    return kExitOk;
}

// Four steps: a probe for audio, the analysis, the beat search, and the optional stage over its
// answer. As in RunFind, *result is complete only on kExitOk.
int RunBeats(const Options& options, const Channels& channels, BeatResult* result) {
    Libraries libraries;
    Released<IVornBeatDetector> detector;
    const int status = CreateComponent(libraries, channels, CLSID_VornBeatDetector, "beat detector", &detector.object);
    if (status != kExitOk) return status;

    result->file = options.file;
    result->sensitivity = options.sensitivity.value_or(0.5);
    // The detector opens the file itself and takes an empty region for a bad
    // one: a first sample of the region, read here, tells an input without audio.
    {
        IZulError* error = nullptr;
        Released<IConvertSource> probe;
        probe.object = libraries.OpenSource(options.file, kVornCodecAudio, &error);
        if (error) return ReportError(channels, error);
        const int64_t duration = probe.object->GetDuration();
        if (duration > 0 && ToHns(options.startSeconds) >= duration) {
            std::fprintf(channels.err, "vorn: --start lies at or beyond the end of the file\n");
            return kExitUsage;
        }
        // The probe looks from the same start as the analysis, so audio lying wholly before
        // --start counts as none.
        if ((error = probe.object->Seek(ToHns(options.startSeconds)))) return ReportError(channels, error);
        IConvertSample* first = probe.object->GetNextSample();
        if (!first) return NothingToAnalyse(channels, "'" + options.file + "' holds no audio to analyse in the region");
        // The sample is the caller's to release, and the probe itself goes out of scope with this
        // block, before the detector opens the file.
        first->Release();
    }
    // The beat stage takes the detector's one decoding of the audio, fed on
    // its way (raw: the detector opens the file itself, as without the stage).
    std::unique_ptr<vorn::analysis::beats::BeatStage> stage;
    // Declared after stage and so destroyed before it, because the feeding source is given a plain
    // pointer to the stage.
    Released<IConvertSource> feeding;
    const int64_t end = options.endSeconds ? ToHns(*options.endSeconds) : 0;
    if (!options.raw) {
        const vorn::analysis::beats::BeatOptions stageOptions = StageOptionsOf(options).beats;
        // The stage's options are checked before the analysis decodes the audio, so a fault costs
        // no long wait.
        const std::string fault = stageOptions.Check();
        if (!fault.empty()) {
            std::fprintf(channels.err, "vorn: %s (see vorn beats --help)\n", fault.c_str());
            return kExitUsage;
        }
        stage = std::make_unique<vorn::analysis::beats::BeatStage>(stageOptions);
        IZulError* error = nullptr;
        Released<IConvertSource> decoded;
        decoded.object = libraries.OpenSource(options.file, kVornCodecAudio | kVornCodecReadAhead, &error);
        if (error) return ReportError(channels, error);
        feeding.object = new vorn::analysis::FeedingSource(decoded.object, stage.get(), end);
        result->tempoMinBpm = stageOptions.tempoMinBpm;
        result->tempoMaxBpm = stageOptions.tempoMaxBpm;
    }
    const VornPlatform::VornString path = VornPlatform::FromUtf8(options.file);
    ConsoleProgress progress(channels.progress ? channels.err : nullptr);
    progress.Begin("beats");
    // An end of 0 reads to the end of the source.
    IZulError* error =
        feeding.object
            ? detector.object->AnalyzeSource(feeding.object, kVornCodecHostSource, ToHns(options.startSeconds), end,
                                             &progress)
            : detector.object->AnalyzeSource(path.c_str(), kVornCodecAudio | kVornCodecReadAhead,
                                             ToHns(options.startSeconds), end, &progress);
    progress.Finish();
    if (error) return ReportError(channels, error);
    if (BreakRequested()) {
        std::fprintf(channels.err, "vorn: user break\n");
        return kExitUserBreak;
    }
    if ((error = detector.object->DetectBeats(result->sensitivity))) {
        // After a complete analysis the one state it refuses is an empty one.
        if (error->GetCode() == ErrInvalidState) {
            error->Release();
            return NothingToAnalyse(channels, "'" + options.file + "' holds no audio to analyse in the region");
        }
        return ReportError(channels, error);
    }
    for (int32_t i = 0; i < detector.object->GetTempoSegmentCount(); ++i) {
        int64_t start = 0;
        int64_t end = 0;
        float tempo = 0.0f;
        if (detector.object->GetTempoSegment(i, &start, &end, &tempo)) result->tempo.push_back({start, end, tempo});
    }
    for (int32_t i = 0; i < detector.object->GetBeatCount(); ++i) {
        result->beats.push_back({detector.object->GetBeatTime(i), detector.object->GetBeatStrength(i)});
    }
    if (stage) {
        // Decide gets copies in the stage's own types, so result->beats and result->tempo stay as
        // the detector gave them.
        vorn::analysis::beats::DetectorResult component;
        for (const Beat& b : result->beats) component.beats.push_back({b.time, b.strength});
        for (const TempoSegment& t : result->tempo) component.tempo.push_back({t.start, t.end, t.tempo});
        result->stage = stage->Decide(&component);
        result->staged = true;
    }
    return kExitOk;
}

// Options come by value, so the demo branch can set output without touching the caller's. Find is
// the fallback for a command not named here. Find and beats results are written only after
// kExitOk.
int RunCommand(Options options, const Channels& channels, const std::string& resultFile) {
    int status = kExitOk;
    if (options.command == Command::Analyze) {
        status = RunAnalyze(options, channels, resultFile);
    } else if (options.command == Command::Demo) {
        options.output = resultFile;
        status = RunDemo(options, channels);
    } else if (options.command == Command::Beats) {
        BeatResult result;
        status = RunBeats(options, channels, &result);
        // A failed write changes status, which also keeps the plot from being drawn.
        if (status == kExitOk && !WriteBeats(result, options.format, channels.out)) status = kExitOutputFailed;
        if (status == kExitOk && !options.plot.empty() && !WritePlot(options.plot, nullptr, &result)) {
            status = kExitOutputFailed;
        }
    } else {
        FindResult result;
        status = RunFind(options, channels, &result);
        if (status == kExitOk && !WriteFind(result, options.format, channels.out)) status = kExitOutputFailed;
        if (status == kExitOk && !options.plot.empty() && !WritePlot(options.plot, &result, nullptr)) {
            status = kExitOutputFailed;
        }
    }
    return status;
}

}  // namespace VornHost
