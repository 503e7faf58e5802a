#include "finder/AudioVideoScan.h"

#include <cstring>
#include <vector>

#include "finder/AudioScan.h"
#include "component/SamplePump.h"
#include "sampling/BoundingBox.h"
#include "platform/DebugOutput.h"
#include "platform/TimeMath.h"
#include "finder/QuietRun.h"
#include "finder/RawScoring.h"
#include "finder/SceneDetector.h"
#include "VornFinder.h"
#include "component/VornList.h"
#include "component/ZulError.h"

namespace VornMultiZodivEruverter {
namespace {

const VornChar* const kSource = VORN_TEXT("CVornContentFinder::AudioVideoScan");
// Audio records are searched within this distance of a scene start.
constexpr int64_t kAudioReachHns = kHnsPerSecond / 2;
// The search for the next scene starts this many records (5 s) back.
constexpr int32_t kAudioBacktrack = 50;
// The level of a scene without an audio record near its start.
constexpr double kLevelWithoutAudio = 0.5;
// The floor of audio without a non-zero level.
constexpr double kSilentAudioFloor = 10000.0;
// Scenes are framed like one of the two before; the first three give no record.
constexpr int32_t kFramingHistory = 3;
constexpr float kSceneAuxValue = 0.5f;  // of every scene record
// The audio pass is the first quarter of the scan's progress, the video pass the rest.
constexpr double kAudioPassShare = 0.25;
constexpr int32_t kProgressRange = CSamplePump::kPerMille;

// Replaces every level's score by its loudness 0..1 above the quietest
// non-zero level, relative to the mean level.
void ScoreLoudness(CVornList& audio) {
    const int32_t count = audio.GetCount();
    if (count < 1) return;
    std::vector<RawAudioRecord> records(static_cast<size_t>(count));
    double floor = 0.0;
    bool haveFloor = false;
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        if (!audio.GetAt(i, &records[i], sizeof(RawAudioRecord))) std::memset(&records[i], 0, sizeof(RawAudioRecord));
        const double level = records[i].level;
        if (level > 0.0 && (!haveFloor || level < floor)) {
            floor = level;
            haveFloor = true;
        }
        sum += level;
    }
    if (!haveFloor) floor = kSilentAudioFloor;
    const double mean = sum / count;
    for (int32_t i = 0; i < count; ++i) {
        records[i].score = AudioLoudness(records[i].level, floor, mean);
        audio.SetAt(i, &records[i], sizeof(RawAudioRecord));
    }
}

int64_t RecordTime(const CVornList& list, int32_t position) {
    RawAudioRecord record;
    return list.GetAt(position, &record, sizeof record) ? record.time : 0;
}

// Arms the detector at the quietest record of the next quiet run from
// *searchFrom; returns whether a run was found.
bool ArmAtNextQuietRun(const CVornList& audio, int32_t* searchFrom, int64_t start, CVornSceneDetector& detector) {
    int32_t next = 0;
    int32_t quietest = 0;
    if (!FindQuietRun(&audio, *searchFrom, &next, &quietest)) return false;
    detector.ArmForcedBreak(TimeSpan(start, RecordTime(audio, quietest)));
    *searchFrom = next;
    return true;
}

// The lowest audio level within 0.5 s of `sceneStart` (absolute), 0.5 when
// no record lies there. *position walks on from 50 records back.
double LowestLevelNear(const CVornList& audio, int32_t* position, int64_t sceneStart) {
    int32_t a = *position - kAudioBacktrack;
    if (a < 0) a = 0;
    double lowest = kLevelWithoutAudio;
    bool seen = false;
    const int64_t from = TimeSum(sceneStart, -kAudioReachHns);
    const int64_t until = TimeSum(sceneStart, kAudioReachHns);
    RawAudioRecord record;
    while (audio.GetAt(a, &record, sizeof record) && record.time < until) {
        if (record.time >= from) {
            if (!seen || record.level < lowest) lowest = record.level;
            seen = true;
        }
        ++a;
    }
    *position = a;
    return lowest;
}

void AppendRecord(CVornList& list, int64_t time, double level, float video, float aux) {
    RawAudioRecord record;
    std::memset(&record, 0, sizeof record);
    record.time = time;
    record.level = level;
    record.videoValue = video;
    record.auxValue = aux;
    list.Append(&record, sizeof record);
}

void ReportVideoPassProgress(IProgressCallback* progress, int64_t time, int64_t range) {
    const double fraction = range > 0 ? static_cast<double>(time) / static_cast<double>(range) *
                                                (1.0 - kAudioPassShare) +
                                            kAudioPassShare
                                      : 1.0;
    double position = fraction * kProgressRange;
    if (!(position > -2147483648.0)) position = -2147483648.0;
    if (position > 2147483647.0) position = 2147483647.0;
    progress->OnProgress(static_cast<int32_t>(position), kProgressRange, fraction, 0.0, 0.0);
}

// The picture's size from the video source's format record.
IZulError* ReadPictureSize(IConvertSource* videoSource, int32_t* width, int32_t* height) {
    VornCom::VIDEOINFOHEADER2 format;
    std::memset(&format, 0, sizeof format);
    if (IZulError* error = videoSource->GetWaveFormat(&format, sizeof format)) return error;
    *width = format.bmiHeader.width;
    *height = format.bmiHeader.height;
    return nullptr;
}

// The break query after each picture, also after the null picture and the
// one that reaches the region's end, which is not measured. A picture
// without times keeps those of the one before.
CSamplePump::Settings PumpSettings() {
    CSamplePump::Settings settings = {kSource, VORN_TEXT("User break")};
    settings.breakQuery = CSamplePump::BreakQuery::AfterEachPull;
    settings.regionEnd = CSamplePump::RegionEnd::StopAtOrPastEnd;
    settings.consumeEndSample = false;
    settings.timeFailure = CSamplePump::ReadFailure::KeepTimes;
    settings.dataFailure = CSamplePump::ReadFailure::Ignore;
    settings.progress = CSamplePump::Progress::EverySample;
    return settings;
}

// The video pass: cuts the pictures into scenes, forced to break at the
// quiet runs of the audio, and appends one record per scene from the fourth
// on. Owns the scan's working objects.
class CSceneRecordSink final : public CSamplePump::Sink {
public:
    CSceneRecordSink(CVornList& records, int64_t start, int64_t range)
        : m_records(records), m_start(start), m_range(range) {}
    ~CSceneRecordSink() {
        m_boxTool.Free();
        m_audio->Clear();
        m_audio->Release();
    }
    CSceneRecordSink(const CSceneRecordSink&) = delete;
    CSceneRecordSink& operator=(const CSceneRecordSink&) = delete;

    CVornList& Audio() { return *m_audio; }

    // Sizes the detector for the pictures and arms it at the first quiet run.
    IZulError* Prepare(int32_t width, int32_t height) {
        if (IZulError* error = m_detector.Initialize(width, height)) return error;
        m_pixelCount = m_detector.PixelCount();
        m_quietRunsLeft = ArmAtNextQuietRun(*m_audio, &m_searchFrom, m_start, m_detector);
        return nullptr;
    }

    // A picture without a whole luminance plane is not measured.
    bool Consume(const uint8_t* data, int32_t length, int64_t pictureStart, int64_t) override {
        const bool wholePlane = data && length >= m_pixelCount;
        if (wholePlane && m_detector.AddFrame(data, pictureStart)) TakeClosedScene();
        return true;
    }

    int32_t ProgressPosition(int64_t) override { return 0; }
    void ReportProgress(IProgressCallback* progress, int32_t, int64_t pictureStart) override {
        ReportVideoPassProgress(progress, pictureStart, m_range);
    }

private:
    void TakeClosedScene() {
        const CVornSceneDetector::ClosedScene& scene = m_detector.GetClosedScene();
        const int32_t s = scene.number;
        const int64_t sceneStart = TimeSum(m_start, scene.startTime);
        if (!m_detector.ForcedBreakArmed() && m_quietRunsLeft) {
            m_quietRunsLeft = ArmAtNextQuietRun(*m_audio, &m_searchFrom, m_start, m_detector);
        }
        m_boxTool.Compute(scene.accumulator, &m_boxes[s % kFramingHistory]);
        if (s >= kFramingHistory) {
            const double level = LowestLevelNear(*m_audio, &m_audioPosition, sceneStart);
            AppendRecord(m_records, sceneStart, level, static_cast<float>(FramingSimilarity(s)), kSceneAuxValue);
        }
    }

    // The closer likeness of scene s's framing to that of the two scenes before.
    double FramingSimilarity(int32_t s) const {
        const BoundingBox& box = m_boxes[s % kFramingHistory];
        const double before = CompareBoundingBoxes(&box, &m_boxes[(s + 2) % kFramingHistory]);
        const double earlier = CompareBoundingBoxes(&box, &m_boxes[(s + 1) % kFramingHistory]);
        return before > earlier ? before : earlier;
    }

    CVornList& m_records;
    int64_t m_start;
    int64_t m_range;
    CVornList* m_audio = new CVornList(sizeof(RawAudioRecord));
    CVornSceneDetector m_detector;
    CBoundingBoxTool m_boxTool;
    BoundingBox m_boxes[kFramingHistory] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    int32_t m_pixelCount = 0;
    int32_t m_searchFrom = 0;
    bool m_quietRunsLeft = false;
    int32_t m_audioPosition = 0;
};

}  // namespace

IZulError* AudioVideoScan(int64_t start, int64_t end, IConvertSource* audioSource, IConvertSource* videoSource,
                          CVornList* rawList, IProgressCallback* progress) {
    VornPlatform::DebugOutput(VORN_TEXT("audio video scan"));
    if (!audioSource || !videoSource || !rawList) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("null pointer argument"));
    }

    const int64_t range = TimeSpan(start, end);
    CSceneRecordSink sink(*rawList, start, range);
    CVornList& audio = sink.Audio();
    if (IZulError* error = AudioScan(audioSource, start, end, &audio, progress, nullptr, 0.0, kAudioPassShare)) {
        return error;
    }
    ScoreLoudness(audio);

    int32_t width = 0;
    int32_t height = 0;
    if (IZulError* error = ReadPictureSize(videoSource, &width, &height)) return error;
    if (IZulError* error = sink.Prepare(width, height)) return error;
    if (IZulError* error = videoSource->Seek(start)) return error;

    rawList->Clear();
    AppendRecord(*rawList, start, 0.0, 0.0f, 0.0f);
    CSamplePump pump(PumpSettings(), videoSource, progress);
    IZulError* result = pump.Run(range, sink);
    if (!result) {
        AppendRecord(*rawList, TimeSum(start, pump.LastStop()), 0.0, 0.0f, 0.0f);
        rawList->BuildIndex();
    }
    return result;
}

}  // namespace VornMultiZodivEruverter
