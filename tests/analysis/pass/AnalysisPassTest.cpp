// The pass on generated recordings: each list equals what its object gives
// in a run of its own on the same file, listeners see every sample once and
// in order, states give the lists again, a break stops everything.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Released.h"
#include "analysis/pass/AnalysisPass.h"
#include "host/Libraries.h"
#include "platform/VornString.h"
#include "tests/support/BroadcastPassTest.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

using namespace vorn::analysis;
using namespace VornMultiZodivEruverter;

using Recording = BroadcastRecording;

// Runs AnalysisPass over generated recordings and compares what it returns with reference lists
// taken straight from the finder, the beat detector and the analyzer. The helpers ending in Alone
// drive those objects by hand on the same file and region, and the ExpectSame functions then
// compare both sides exactly, without any tolerance. A listener and a break counter go into the
// pass to watch the order of samples and to stop it midway. Library calls hand back an error
// object or null; Check turns an error into a non-fatal failure and releases it, so the pointer
// must not be used afterwards.
void Check(IZulError* error) {
    if (!error) return;
    ADD_FAILURE() << VornPlatform::ToUtf8(error->GetMessage());
    error->Release();
}

// A break query that answers yes from its `breakAt`-th question on.
class CountingBreak final : public IProgressCallback {
public:
    // A negative value means that no break is ever asked for, so the object then only watches the
    // progress.
    explicit CountingBreak(int breakAt) : m_breakAt(breakAt) {}
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    // The tests keep this object on the stack, so the reference count is a constant and never
    // deletes anything.
    uint32_t VORN_STDCALL AddRef() override { return 1; }
    uint32_t VORN_STDCALL Release() override { return 1; }
    void OnProgress(int32_t position, int32_t range, double fraction, double, double) override {
        EXPECT_GE(position, 0);
        EXPECT_LE(position, range);
        // Equal fractions in a row are accepted, a step back is not. The first report is compared
        // with 0.0.
        EXPECT_GE(fraction, m_lastFraction);
        m_lastFraction = fraction;
        ++reports;
    }
    // The counter goes up before the comparison: with 0 the first question already gets yes, with
    // 3 the first three get no and the fourth yes. Once it has said yes it keeps saying so.
    bool IsUserBreak() override { return m_breakAt >= 0 && ++m_asked > m_breakAt; }
    int reports = 0;

private:
    int m_breakAt;
    int m_asked = 0;
    double m_lastFraction = 0.0;
};

// Counts what a stage would see and checks its order.
class RecordingListener final : public PassListener {
public:
    // Samples arrive interleaved, two values to a frame, which is why the energy loop runs to
    // frames * 2.
    void OnAudio(const AudioBlock& block) override {
        // The pass must deliver the region's whole audio before its first picture; one block after
        // a picture fails here.
        EXPECT_EQ(pictures, 0u) << "audio after a picture";
        EXPECT_GE(block.start, lastAudio);
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.sampleRate, 44100);
        lastAudio = block.start;
        frames += block.frames;
        // The sum depends on every value and on their order, so two listeners that were given the
        // same blocks end with exactly the same double.
        for (size_t i = 0; i < block.frames * 2; ++i) energy += static_cast<double>(block.pcm[i]) * block.pcm[i];
    }
    void OnPicture(const Picture& picture) override {
        EXPECT_GE(picture.start, lastPicture);
        EXPECT_GT(picture.stop, picture.start);
        EXPECT_EQ(picture.width, 160);
        // Both chroma planes lie in one buffer with v first; u follows after one plane of 80 by
        // 60, that is 4800 bytes later.
        EXPECT_EQ(picture.u - picture.v, 80 * 60);
        lastPicture = picture.start;
        if (pictures == 0) firstPicture = picture.start;
        ++pictures;
        // One luma value, row 60 and column 80, stands for the picture. Summed over all pictures
        // it is a cheap fingerprint to compare between listeners.
        lumaSum += picture.y[picture.yStride * 60 + 80];
    }
    void OnEnd() override { ++ends; }

    size_t frames = 0;
    size_t pictures = 0;
    int ends = 0;
    double energy = 0.0;
    double lumaSum = 0.0;
    // Starting at -1 lets a first block or picture at time 0 pass the order checks.
    Hns lastAudio = -1;
    Hns lastPicture = -1;
    // Stays -1 if no picture comes, which then fails the test's check against the region's start.
    Hns firstPicture = -1;
};

// The Alone helpers open the recording anew for each reference run, so they share no source or
// detector object with the pass under test. They report through gtest and fill the caller's lists;
// after a fatal failure inside one of them the lists stay incomplete and the comparison that
// follows fails as well.
class AnalysisPassTest : public BroadcastPassTest {
protected:
    // This hides the base class's static function of the same name, so the base must be called
    // explicitly, and first: the next line already needs the directory s_dir points to.
    static void SetUpTestSuite() {
        BroadcastPassTest::SetUpTestSuite();
        // Three seconds of sound and no video stream, for the case in which the pass has to refuse
        // a file without pictures.
        ASSERT_TRUE(Ffmpeg("-f lavfi -i sine=f=440:r=44100:d=3 -c:a pcm_s16le " + s_dir->Path("tone.wav").string()));
    }

    // A failed creation is recorded but does not end the test; the caller gets null and has to
    // check it before use.
    template <class Interface>
    Interface* Create(const VornCom::CLSID& classId) {
        VornCom::HResult result = 0;
        auto* object = static_cast<Interface*>(m_libraries.CreateComponentObject(classId, &result));
        EXPECT_NE(object, nullptr);
        return object;
    }

    // An error is reported and released here, and whatever pointer came back is returned. Callers
    // assert that it is not null and take over the source.
    IConvertSource* Open(uint32_t option) {
        IZulError* error = nullptr;
        IConvertSource* source = m_libraries.OpenSource(m_path, option, &error);
        Check(error);
        return source;
    }

    // `vorn find --framework av` on its own sources.
    void FinderAlone(Hns start, std::optional<Hns> end, std::vector<RatedSpan>* segments, std::string* records) {
        Released<IVornContentFinder> finder;
        finder.object = Create<IVornContentFinder>(CLSID_VornContentFinder);
        Released<IConvertSource> audio;
        Released<IConvertSource> video;
        audio.object = Open(kVornCodecAudio | kVornCodecReadAhead);
        video.object = Open(kVornCodecVideo | kVornCodecReadAhead);
        ASSERT_TRUE(finder.object && audio.object && video.object);
        Check(finder.object->SetFramework(FrameworkAudioVideo));
        // The finder is given a definite end, so an open region is closed with the video's
        // duration. BeatsAlone passes 0 for the same case.
        Check(finder.object->AnalyzeContent(video.object, audio.object, start, end.value_or(video.object->GetDuration()),
                                            1, nullptr));
        Released<IVornContentList> list;
        Check(finder.object->GetContent(finder.object->GetDefaultParameter(), 2, &list.object));
        // The pointer is tested in the loop condition because a failed GetContent is only reported
        // by Check, not fatal, and may leave the list null.
        for (int32_t i = 0; list.object && i < list.object->GetCount(); ++i) {
            ContentSegment segment{};
            list.object->GetAt(i, &segment);
            segments->push_back({segment.start, segment.end, segment.value});
        }
        // The finder's records are fetched as text from its state file and later compared with
        // RecordsText. The file name is the same for each call, so the text is read back at once.
        const std::string path = s_dir->Path("alone-records.txt").string();
        Check(finder.object->WriteState(VornPlatform::FromUtf8(path).c_str()));
        *records = ReadText(path);
    }

    // `vorn beats`.
    void BeatsAlone(Hns start, std::optional<Hns> end, AnalysisResult* result) {
        Released<IVornBeatDetector> beats;
        beats.object = Create<IVornBeatDetector>(CLSID_VornBeatDetector);
        ASSERT_TRUE(beats.object);
        const VornPlatform::VornString wide = VornPlatform::FromUtf8(m_path);
        // An open end goes in as 0 here, unlike the finder's duration.
        Check(beats.object->AnalyzeSource(wide.c_str(), kVornCodecAudio | kVornCodecReadAhead, start, end.value_or(0),
                                          nullptr));
        // Detection is a step of its own after the analysis; the segment and beat counts below are
        // read only once it has run.
        Check(beats.object->DetectBeats(kDefaultBeatSensitivity));
        for (int32_t i = 0; i < beats.object->GetTempoSegmentCount(); ++i) {
            int64_t s = 0, e = 0;
            float bpm = 0.0f;
            beats.object->GetTempoSegment(i, &s, &e, &bpm);
            result->tempoSegments.push_back({s, e, bpm});
        }
        for (int32_t i = 0; i < beats.object->GetBeatCount(); ++i) {
            result->beats.push_back({beats.object->GetBeatTime(i), beats.object->GetBeatStrength(i)});
        }
    }

    // Pushes the samples of [start, end) of the file's own sources into an
    // analyzer, both streams interleaved by time, and detects with the
    // detectors' defaults.
    void AnalyzerAlone(Hns start, Hns end, double blackThreshold, AnalysisResult* result) {
        // This helper does by hand what the other two leave to their objects: it reads both
        // streams, merges them by time and feeds the analyzer. The order is formats, begin,
        // samples, end, finish, and only then the detectors.
        Released<IVornContentAnalyzer> analyzer;
        analyzer.object = Create<IVornContentAnalyzer>(CLSID_VornContentAnalyzer);
        Released<IConvertSource> audio;
        Released<IConvertSource> video;
        audio.object = Open(kVornCodecAudio);
        video.object = Open(kVornCodecVideo);
        ASSERT_TRUE(analyzer.object && audio.object && video.object);
        VornCom::WAVEFORMATEX audioFormat{};
        VornCom::VIDEOINFOHEADER2 videoFormat{};
        Check(audio.object->GetWaveFormat(&audioFormat, sizeof audioFormat));
        // The same call fills a different structure for a video source, so the size passed has to
        // be that of the video header.
        Check(video.object->GetWaveFormat(&videoFormat, sizeof videoFormat));
        analyzer.object->Initialize();
        analyzer.object->SetVideoFormat(&videoFormat);
        analyzer.object->SetAudioFormat(&audioFormat);
        ASSERT_EQ(analyzer.object->BeginVideo(), VornCom::kSOk);
        ASSERT_EQ(analyzer.object->BeginAudio(), VornCom::kSOk);
        Check(audio.object->Seek(start));
        Check(video.object->Seek(start));
        struct Next {
            IConvertSample* sample = nullptr;
            int64_t t0 = 0, t1 = 0;
        };
        // Moves one stream on by a sample: the old one is released first, so its data pointer is
        // dead after this call. Times count from the seek position, hence the limit end - start:
        // for 4 s to 90 s a sample at 86 s or later is dropped. A null sample marks the stream as
        // finished, and the loop below does not read that stream again.
        const auto read = [end, start](IConvertSource* source, Next* next) {
            if (next->sample) next->sample->Release();
            next->sample = source->GetNextSample();
            if (next->sample && (next->sample->GetTime(&next->t0, &next->t1) || next->t0 >= end - start)) {
                next->sample->Release();
                next->sample = nullptr;
            }
        };
        Next a;
        Next v;
        read(audio.object, &a);
        read(video.object, &v);
        while (a.sample || v.sample) {
            // On equal times audio goes first. When one stream has ended the other is drained
            // alone.
            const bool audioFirst = a.sample && (!v.sample || a.t0 <= v.t0);
            Next& next = audioFirst ? a : v;
            uint8_t* data = nullptr;
            int32_t length = 0;
            Check(next.sample->GetData(&data, &length));
            if (audioFirst) {
                // Adding start turns the time since the seek back into a time in the file, so the
                // detected spans can be compared with those of the pass.
                analyzer.object->AddAudioSample(data, length, start + next.t0, start + next.t1);
                // The next sample may be read only after the analyzer has been given the data,
                // because reading releases the sample that holds it.
                read(audio.object, &a);
            } else {
                analyzer.object->AddVideoSample(data, length, start + next.t0, start + next.t1);
                read(video.object, &v);
            }
        }
        // Both streams are closed before the analysis is finished, and the detectors are asked
        // only after that.
        analyzer.object->EndVideo();
        analyzer.object->EndAudio();
        analyzer.object->FinishAnalysis();
        // Gets one detector interface from the analyzer, runs it and hands each segment to take.
        // An ASSERT in here leaves only the lambda, so the other detectors still run after one has
        // failed.
        const auto detect = [&](const VornCom::IID& iid, double parameter, uint32_t flags, auto take) {
            Released<ISegmentDetector> detector;
            ASSERT_EQ(analyzer.object->QueryInterface(iid, reinterpret_cast<void**>(&detector.object)), VornCom::kSOk);
            // A negative parameter stands for the detector's own default; -1 is passed for it
            // throughout.
            ASSERT_EQ(detector.object->Detect(parameter < 0 ? detector.object->GetDefaultParameter() : parameter, flags),
                      VornCom::kSOk);
            for (int32_t i = 0; i < detector.object->GetSegmentCount(); ++i) {
                DetectedSegment segment{};
                detector.object->GetSegment(i, &segment);
                take(segment);
            }
        };
        detect(IID_IBlackSceneDetector, blackThreshold, 0,
               [&](const DetectedSegment& s) { result->blackScenes.push_back({s.start, s.stop, s.value}); });
        // The scene detector gives the scene's id as a floating-point value, so it is rounded to
        // the nearest integer rather than cut off.
        detect(IID_ISceneDetector, -1, kSceneFlags, [&](const DetectedSegment& s) {
            result->scenes.push_back({s.start, s.stop, static_cast<int>(std::lround(s.value))});
        });
        detect(IID_IContentDetector, -1, kContentFlags,
               [&](const DetectedSegment& s) { result->contentSegments.push_back({s.start, s.stop, s.value}); });
    }

    // Must match the finder's state text character by character, including the blank before each
    // line end. A time of 1.5 s is written as 1.500, so differences below three decimals do not
    // show in this comparison.
    static std::string RecordsText(const std::vector<FinderRecord>& records) {
        std::string text;
        char line[160];
        for (const FinderRecord& r : records) {
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f \n", ToSeconds(r.time), r.level, r.videoValue,
                          r.auxValue, r.score);
            text += line;
        }
        return text;
    }
};

template <class Span>
void ExpectSameSpans(const std::vector<Span>& a, const std::vector<Span>& b) {
    // A fatal failure returns from this function only; the caller goes on with lists of different
    // length.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start, b[i].start) << i;
        EXPECT_EQ(a[i].end, b[i].end) << i;
    }
}

// Compares spans first, then the value that belongs to each span. Ratings, luminances and tempos
// have to be identical, not merely close, since both sides come from the same samples.
void ExpectSameLists(const AnalysisResult& a, const AnalysisResult& b) {
    ExpectSameSpans(a.segments, b.segments);
    // Limited to the shorter list, because ExpectSameSpans may have failed on the sizes and come
    // back here.
    for (size_t i = 0; i < std::min(a.segments.size(), b.segments.size()); ++i) EXPECT_EQ(a.segments[i].rating, b.segments[i].rating);
    ExpectSameSpans(a.blackScenes, b.blackScenes);
    for (size_t i = 0; i < std::min(a.blackScenes.size(), b.blackScenes.size()); ++i) {
        EXPECT_EQ(a.blackScenes[i].luminance, b.blackScenes[i].luminance);
    }
    ExpectSameSpans(a.scenes, b.scenes);
    for (size_t i = 0; i < std::min(a.scenes.size(), b.scenes.size()); ++i) EXPECT_EQ(a.scenes[i].id, b.scenes[i].id);
    ExpectSameSpans(a.contentSegments, b.contentSegments);
    for (size_t i = 0; i < std::min(a.contentSegments.size(), b.contentSegments.size()); ++i) {
        EXPECT_EQ(a.contentSegments[i].rating, b.contentSegments[i].rating);
    }
    ExpectSameSpans(a.tempoSegments, b.tempoSegments);
    for (size_t i = 0; i < std::min(a.tempoSegments.size(), b.tempoSegments.size()); ++i) {
        EXPECT_EQ(a.tempoSegments[i].bpm, b.tempoSegments[i].bpm);
    }
    // This assertion stands in the function itself and ends it on a mismatch, so the loop needs no
    // limit to the shorter list.
    ASSERT_EQ(a.beats.size(), b.beats.size());
    for (size_t i = 0; i < a.beats.size(); ++i) {
        EXPECT_EQ(a.beats[i].time, b.beats[i].time) << i;
        EXPECT_EQ(a.beats[i].strength, b.beats[i].strength) << i;
    }
}

// Whole file and a region: each list as its object gives it alone.
TEST_P(AnalysisPassTest, EveryListEqualsItsObjectsOwnRun) {
    struct Region {
        Hns start;
        std::optional<Hns> end;
    };
    // The first region has no end and covers the whole file; the second starts and stops inside
    // the programme parts, with the spots and pauses still in it.
    for (const Region region : {Region{0, std::nullopt}, Region{FromSeconds(4.0), FromSeconds(90.0)}}) {
        SCOPED_TRACE(region.start);
        PassOptions options;
        options.start = region.start;
        options.end = region.end;
        AnalysisPass pass(Services(), options);
        AnalysisResult result;
        const PassOutcome outcome = pass.Run(m_path, nullptr, &result);
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        // Pictures wait for the finder's audio scan in a bounded queue, no more.
        EXPECT_LE(pass.PeakPicturesQueued(), options.videoQueueDepth);
        // At least one picture must have waited, otherwise the upper limit above would hold
        // without any queueing having taken place.
        EXPECT_GT(pass.PeakPicturesQueued(), 0u);
        EXPECT_LE(pass.PeakAudioQueued(), options.audioQueueDepth);

        AnalysisResult alone;
        std::string records;
        FinderAlone(region.start, region.end, &alone.segments, &records);
        BeatsAlone(region.start, region.end, &alone);
        // The analyzer helper needs a definite end, so it takes the one the pass worked out, also
        // where the region was left open. The -1.0 selects the default black threshold.
        AnalyzerAlone(region.start, result.region.end, -1.0, &alone);
        ExpectSameLists(result, alone);
        // Compared as text, since the finder run alone gives its records only through its state
        // file.
        EXPECT_EQ(RecordsText(result.finderRecords), records);

        // The recording's structure shows, so the comparison compared something.
        EXPECT_FALSE(result.segments.empty());
        EXPECT_GT(result.finderRecords.size(), 5u);
        EXPECT_EQ(result.blackScenes.size(), 3u);
        EXPECT_GE(result.scenes.size(), 5u);
        EXPECT_FALSE(result.contentSegments.empty());
        EXPECT_GT(result.beats.size(), 10u);
        EXPECT_FALSE(result.tempoSegments.empty());
        EXPECT_EQ(result.formats.width, 160);
        EXPECT_EQ(result.formats.sampleRate, 44100);
    }
}

// Without an audio stream the pass hears silence: the lists of the pictures
// are what the same pictures with a silent track give, and the finder and
// the content detector still rate the recording.
TEST_P(AnalysisPassTest, AFileWithoutAudioIsAnalysedWithSilence) {
    // The parameter's name goes into both file names, so the recordings do not overwrite each
    // other's copies in the shared directory.
    const std::string name = GetParam().name;
    const std::string mute = s_dir->Path(name + "-video.mkv").string();
    const std::string silent = s_dir->Path(name + "-silent.mkv").string();
    // The pictures are copied without encoding, so both new files hold the same ones and any
    // difference must come from the audio.
    ASSERT_TRUE(Ffmpeg("-fflags +genpts -i " + m_path + " -map 0:v -c:v copy " + mute));
    // The silent source has no end of its own; -shortest stops the file where the pictures stop.
    ASSERT_TRUE(Ffmpeg("-fflags +genpts -i " + m_path + " -f lavfi -i anullsrc=r=48000:cl=stereo -map 0:v -map 1:a "
                       "-c:v copy -c:a pcm_s16le -shortest " + silent));
    AnalysisResult withoutAudio, withSilence;
    const PassOutcome outcome = AnalysisPass(Services(), PassOptions()).Run(mute, nullptr, &withoutAudio);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    ASSERT_TRUE(AnalysisPass(Services(), PassOptions()).Run(silent, nullptr, &withSilence).ok());
    // The flag says that the file had no audio stream, not that nothing was heard: the file with a
    // silent track must not set it.
    EXPECT_TRUE(withoutAudio.silentAudio);
    EXPECT_FALSE(withSilence.silentAudio);
    ExpectSameSpans(withoutAudio.blackScenes, withSilence.blackScenes);
    ExpectSameSpans(withoutAudio.scenes, withSilence.scenes);
    EXPECT_FALSE(withoutAudio.segments.empty());
    EXPECT_FALSE(withoutAudio.contentSegments.empty());
    const ShotResult& a = withoutAudio.stages.shots;
    const ShotResult& b = withSilence.stages.shots;
    ASSERT_EQ(a.cuts.size(), b.cuts.size());
    for (size_t i = 0; i < a.cuts.size(); ++i) EXPECT_EQ(a.cuts[i].time, b.cuts[i].time) << i;
    ASSERT_EQ(a.shots.size(), b.shots.size());
    for (size_t i = 0; i < a.shots.size(); ++i) EXPECT_EQ(a.shots[i].id, b.shots[i].id) << i;
    // the pictures' lists are there
    EXPECT_EQ(withoutAudio.blackScenes.size(), 3u);
    EXPECT_GE(a.cuts.size(), 8u);
    EXPECT_TRUE(withoutAudio.beats.empty());
}

TEST_P(AnalysisPassTest, ListenersSeeEverySampleOfTheRegionOnceInOrder) {
    PassOptions options;
    options.start = FromSeconds(2.0);
    options.end = FromSeconds(20.0);
    AnalysisPass pass(Services(), options);
    // Two listeners on one pass show that both get the full stream, not a share of it.
    RecordingListener first;
    RecordingListener second;
    pass.AddListener(&first);
    pass.AddListener(&second);
    AnalysisResult result;
    ASSERT_TRUE(pass.Run(m_path, nullptr, &result).ok());
    for (const RecordingListener* listener : {&first, &second}) {
        EXPECT_EQ(listener->ends, 1);
        // 18 s of pictures at 25 a second, from the region's start on.
        EXPECT_EQ(listener->pictures, 450u);
        EXPECT_GE(listener->firstPicture, options.start);
        // One picture lasts 400000 units (a second of 10000000 divided by 25), so the first one
        // must start within one picture's length of 2 s.
        EXPECT_LT(listener->firstPicture, options.start + 400000);
        // The audio buffers cover the region (the last one may reach beyond its end).
        EXPECT_GE(listener->frames, 18u * 44100u);
        // Allows a fifth of a second beyond the region, 8820 frames: the count must lie from
        // 793800 up to, but not including, 802620.
        EXPECT_LT(listener->frames, 18u * 44100u + 44100u / 5);
        EXPECT_GT(listener->energy, 0.0);
    }
    EXPECT_EQ(first.frames, second.frames);
    // Exact equality is right for these doubles, because both listeners add the same values in the
    // same order.
    EXPECT_EQ(first.energy, second.energy);
    EXPECT_EQ(first.lumaSum, second.lumaSum);
}

TEST_P(AnalysisPassTest, SavedStatesGiveEveryListAgainWithOtherParameters) {
    TempDir states;
    PassOptions options;
    options.saveStateDir = states.Path("state").string();
    AnalysisResult saved;
    ASSERT_TRUE(AnalysisPass(Services(), options).Run(m_path, nullptr, &saved).ok());

    // From here on the options no longer name a directory to save to; the state is only read.
    options.saveStateDir.clear();
    AnalysisResult loaded;
    // A new pass object is used and it is given the state directory alone, not the recording's
    // path. That path has to come back out of the state, as the comparison of file below shows.
    const PassOutcome outcome = AnalysisPass(Services(), options).LoadState(states.Path("state").string(), &loaded);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    ExpectSameLists(loaded, saved);
    EXPECT_EQ(RecordsText(loaded.finderRecords), RecordsText(saved.finderRecords));
    EXPECT_EQ(loaded.file, saved.file);
    EXPECT_EQ(loaded.region.end, saved.region.end);

    // Another black threshold from the state equals a run that decodes with it.
    options.blackThreshold = 10.0;
    AnalysisResult reloaded;
    ASSERT_TRUE(AnalysisPass(Services(), options).LoadState(states.Path("state").string(), &reloaded).ok());
    AnalysisResult alone;
    // The reference decodes the recording again with a threshold of 10, over the region the saved
    // run covered.
    AnalyzerAlone(0, saved.region.end, 10.0, &alone);
    EXPECT_EQ(reloaded.parameters.blackThreshold, 10.0);
    ExpectSameSpans(reloaded.blackScenes, alone.blackScenes);
    EXPECT_TRUE(reloaded.blackScenes.empty());  // the pauses' luminance is 16

    // A directory that was never written must be refused as bad input.
    EXPECT_EQ(AnalysisPass(Services(), options).LoadState(states.Path("none").string(), &reloaded).status,
              PassStatus::BadInput);
}

// A break at the first question, a little later and much later: every run
// ends with UserBreak and no lists; the sanitizer build finds what leaks.
TEST_P(AnalysisPassTest, ABreakStopsEveryObjectAtAnyPoint) {
    // Counts the runs that were really stopped, since a fast run may end before the break is due.
    int breaks = 0;
    for (const int breakAt : {0, 1, 3, 8}) {
        SCOPED_TRACE(breakAt);
        // Each run gets a fresh counter; one that had already said yes would stop the next run at
        // its first question.
        CountingBreak progress(breakAt);
        AnalysisPass pass(Services(), PassOptions());
        RecordingListener listener;
        pass.AddListener(&listener);
        AnalysisResult result;
        const PassOutcome outcome = pass.Run(m_path, &progress, &result);
        if (outcome.ok()) {
            // The pass was quicker than the questions.
            EXPECT_EQ(listener.ends, 1);
            // A completed run must have told the listener of its end once; the checks for a
            // stopped run do not apply to it.
            continue;
        }
        EXPECT_EQ(outcome.status, PassStatus::UserBreak);
        EXPECT_EQ(outcome.message, "user break");
        ++breaks;
        // A stopped run must not hand out partial lists, not even those of an object that had
        // finished.
        EXPECT_TRUE(result.segments.empty() && result.beats.empty() && result.scenes.empty());
    }
    // At least two of the four runs must have been stopped, otherwise the loop would have shown
    // nothing about breaks.
    EXPECT_GE(breaks, 2);
    // Without a break the progress goes forward only.
    CountingBreak progress(-1);
    // The checks for this run sit in CountingBreak::OnProgress, which fails on any step back of
    // the fraction.
    AnalysisResult result;
    ASSERT_TRUE(AnalysisPass(Services(), PassOptions()).Run(m_path, &progress, &result).ok());
}

TEST_P(AnalysisPassTest, RefusesWhatItCannotAnalyse) {
    struct Case {
        const char* name;
        std::string path;
        Hns start;
        PassStatus status;
    };
    // The recordings last 98 s, so a start at 100 s lies beyond the end and is a wrong region, not
    // a bad file.
    const Case cases[] = {
        {"missing file", s_dir->Path("missing.mpg").string(), 0, PassStatus::BadInput},
        {"no video", s_dir->Path("tone.wav").string(), 0, PassStatus::BadInput},
        {"start beyond the end", m_path, FromSeconds(100.0), PassStatus::BadRegion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PassOptions options;
        options.start = c.start;
        AnalysisResult result;
        const PassOutcome outcome = AnalysisPass(Services(), options).Run(c.path, nullptr, &result);
        EXPECT_EQ(outcome.status, c.status);
        // A refusal has to come with a text that says why, whatever its status.
        EXPECT_FALSE(outcome.message.empty());
    }
    AnalysisResult result;
    // Services that were never filled in leave the pass without the objects it needs. The file
    // itself is good, so the status must tell this case apart from bad input.
    EXPECT_EQ(AnalysisPass(PassServices(), PassOptions()).Run(m_path, nullptr, &result).status, PassStatus::Unavailable);
}

// The recording's name becomes the suffix of the test's name, so names have to be unique and may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Recordings, AnalysisPassTest, ::testing::ValuesIn(kBroadcastRecordings),
                         [](const ::testing::TestParamInfo<Recording>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VornTest
