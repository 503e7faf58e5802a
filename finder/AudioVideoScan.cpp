#include "finder/AudioVideoScan.h"

#include <cstring>
#include <vector>

#include "finder/AudioScan.h"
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
// Audio records are searched within this distance of a scene start (0.5 s).
constexpr int64_t kAudioReachHns = 5000000;
// The search for the next scene starts this many records (5 s) back.
constexpr int32_t kAudioBacktrack = 50;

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
    if (!haveFloor) floor = 10000.0;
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
    double lowest = 0.5;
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

// The video pass is the last three quarters of the scan.
void ReportProgress(IProgressCallback* progress, int64_t time, int64_t range) {
    const double fraction = range > 0 ? static_cast<double>(time) / static_cast<double>(range) * 0.75 + 0.25 : 1.0;
    double position = fraction * 1000.0;
    if (!(position > -2147483648.0)) position = -2147483648.0;
    if (position > 2147483647.0) position = 2147483647.0;
    progress->OnProgress(static_cast<int32_t>(position), 1000, fraction, 0.0, 0.0);
}

void ReleaseUnchecked(IZulError* error) {
    if (error) error->Release();
}

// The scan's working objects, released on every path.
struct ScanState {
    CVornList* audio = new CVornList(sizeof(RawAudioRecord));
    CVornSceneDetector detector;
    CBoundingBoxTool boxTool;
    BoundingBox boxes[3] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};

    ~ScanState() {
        boxTool.Free();
        audio->Clear();
        audio->Release();
    }
};

}  // namespace

IZulError* AudioVideoScan(int64_t start, int64_t end, IConvertSource* audioSource, IConvertSource* videoSource,
                          CVornList* rawList, IProgressCallback* progress) {
    VornPlatform::DebugOutput(VORN_TEXT("audio video scan"));
    if (!audioSource || !videoSource || !rawList) {
        return MakeError(ErrInvalidArgument, kSource, VORN_TEXT("null pointer argument"));
    }

    ScanState state;
    CVornList& audio = *state.audio;
    if (IZulError* error = AudioScan(audioSource, start, end, &audio, progress, nullptr, 0.0, 0.25)) return error;
    ScoreLoudness(audio);

    VornCom::VIDEOINFOHEADER2 format;
    std::memset(&format, 0, sizeof format);
    if (IZulError* error = videoSource->GetWaveFormat(&format, sizeof format)) return error;
    const int32_t width = format.bmiHeader.width;
    const int32_t height = format.bmiHeader.height;

    CVornSceneDetector& detector = state.detector;
    if (IZulError* error = detector.Initialize(width, height)) return error;
    const int32_t pixelCount = detector.PixelCount();

    int32_t searchFrom = 0;
    bool lastSearchFound = ArmAtNextQuietRun(audio, &searchFrom, start, detector);

    if (IZulError* error = videoSource->Seek(start)) return error;

    rawList->Clear();
    AppendRecord(*rawList, start, 0.0, 0.0f, 0.0f);
    int32_t audioPosition = 0;
    const int64_t range = TimeSpan(start, end);

    IZulError* result = nullptr;
    int64_t t0 = 0;
    int64_t t1 = 0;
    for (;;) {
        IConvertSample* sample = videoSource->GetNextSample();
        if (!sample) break;
        uint8_t* data = nullptr;
        int32_t length = 0;
        ReleaseUnchecked(sample->GetData(&data, &length));
        ReleaseUnchecked(sample->GetTime(&t0, &t1));

        if (progress) ReportProgress(progress, t0, range);
        if (t1 >= range) {
            sample->Release();
            break;
        }

        // A picture without a whole luminance plane is not measured.
        const bool wholePlane = data && length >= pixelCount;
        if (wholePlane && detector.AddFrame(data, t0)) {
            const CVornSceneDetector::ClosedScene& scene = detector.GetClosedScene();
            const int32_t s = scene.number;
            const int64_t sceneStart = TimeSum(start, scene.startTime);
            if (!detector.ForcedBreakArmed() && lastSearchFound) {
                lastSearchFound = ArmAtNextQuietRun(audio, &searchFrom, start, detector);
            }
            state.boxTool.Compute(scene.accumulator, &state.boxes[s % 3]);
            if (s >= 3) {
                const BoundingBox& box = state.boxes[s % 3];
                const double before = CompareBoundingBoxes(&box, &state.boxes[(s + 2) % 3]);
                const double earlier = CompareBoundingBoxes(&box, &state.boxes[(s + 1) % 3]);
                const double similarity = before > earlier ? before : earlier;
                const double level = LowestLevelNear(audio, &audioPosition, sceneStart);
                AppendRecord(*rawList, sceneStart, level, static_cast<float>(similarity), 0.5f);
            }
        }
        sample->Release();

        if (progress && progress->IsUserBreak()) {
            result = MakeError(ErrUserBreak, kSource, VORN_TEXT("User break"));
            break;
        }
    }

    videoSource->Stop();
    if (!result) {
        AppendRecord(*rawList, TimeSum(start, t1), 0.0, 0.0f, 0.0f);
        rawList->BuildIndex();
    }
    return result;
}

}  // namespace VornMultiZodivEruverter
