#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "finder/AudioVideoScan.h"
#include "tests/support/FakeSource.h"
#include "tests/support/PictureBuilder.h"
#include "VornFinder.h"
#include "component/VornList.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::Describe;
using VornTest::FakeSource;
using VornTest::PcmBuilder;
using VornTest::RecordingProgress;
using VornTest::VideoBuilder;
using VornTest::YV12Picture;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int64_t kSecond = 10000000;
constexpr int64_t kFrame = 400000;
constexpr int64_t kStart = 20 * kSecond;
constexpr uint32_t kRate = 8000;

// Audio of `seconds`: 0.15 s of faint noise (the quietest level, so a quiet
// run that only disarms the forced break before the sixth picture), then
// loud noise with silence over the [from, to) stretches, in seconds.
void AddAudio(FakeSource& source, double seconds, std::vector<std::pair<double, double>> silences = {}) {
    PcmBuilder pcm(1, kRate);
    pcm.Noise(0.15, 20.0, 99);
    double t = 0.15;
    uint32_t seed = 1;
    for (const auto& silence : silences) {
        pcm.Noise(silence.first - t, 3000.0, seed++).Silence(silence.second - silence.first);
        t = silence.second;
    }
    pcm.Noise(seconds - t, 3000.0, seed);
    source.SetAudioFormat(1, kRate);
    pcm.AddTo(source, 800);
}

// Steady shots of the given brightness and length (in pictures), meeting in hard cuts.
VideoBuilder Shots(const std::vector<std::pair<uint8_t, int>>& shots) {
    VideoBuilder video(kWidth, kHeight);
    for (const auto& shot : shots) video.Steady(YV12Picture(kWidth, kHeight, shot.first), shot.second);
    return video;
}

std::vector<RawAudioRecord> Records(const CVornList& list) {
    std::vector<RawAudioRecord> records(static_cast<size_t>(list.GetCount()));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(list.GetAt(static_cast<int32_t>(i), &records[i], sizeof(RawAudioRecord)));
    }
    return records;
}

class AudioVideoScanTest : public ::testing::Test {
protected:
    ~AudioVideoScanTest() override { list->Release(); }

    IZulError* Scan(int64_t length = 1000 * kSecond, IProgressCallback* progress = nullptr) {
        return AudioVideoScan(kStart, kStart + length, &audio, &video, list, progress);
    }

    FakeSource audio;
    FakeSource video;
    CVornList* list = new CVornList(sizeof(RawAudioRecord));
};

TEST_F(AudioVideoScanTest, RefusesMissingArguments) {
    const char* const expected = "1 CVornContentFinder::AudioVideoScan: null pointer argument";
    EXPECT_EQ(Describe(AudioVideoScan(0, 10, nullptr, &video, list, nullptr)), expected);
    EXPECT_EQ(Describe(AudioVideoScan(0, 10, &audio, nullptr, list, nullptr)), expected);
    EXPECT_EQ(Describe(AudioVideoScan(0, 10, &audio, &video, nullptr, nullptr)), expected);
    EXPECT_EQ(audio.seekCalls + video.seekCalls, 0);
}

// Zero and negative (top-down) sizes, and sizes whose pixel count does not
// fit 32 bits, are refused before any picture buffer is allocated.
TEST_F(AudioVideoScanTest, RefusesInvalidResolutions) {
    AddAudio(audio, 2.0);
    const std::pair<int32_t, int32_t> sizes[] = {{0, 48}, {64, 0}, {64, -48}, {65536, 65536}, {2147483647, 4}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        const auto format = VornTest::VideoFormat(size.first, size.second);
        video.SetFormat(format.data(), format.size());
        EXPECT_EQ(Describe(Scan()), "1 CVornSceneDetector::Initialize: invalid resolution");
    }
    EXPECT_EQ(video.seekCalls, 0);
}

TEST_F(AudioVideoScanTest, HostErrorsPassUnchanged) {
    AddAudio(audio, 2.0);
    Shots({{100, 20}}).AddTo(video);
    video.failWaveFormat = true;
    EXPECT_EQ(Describe(Scan()), "9 HostSource: host failure");
    EXPECT_EQ(video.seekCalls, 0);

    video.failWaveFormat = false;
    video.failSeek = true;
    RawAudioRecord old{};
    list->Append(&old, sizeof old);
    EXPECT_EQ(Describe(Scan()), "10 HostSource: host failure");
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(video.stopCalls, 0);

    FakeSource failingAudio;
    failingAudio.failSeek = true;
    failingAudio.SetAudioFormat(1, kRate);
    EXPECT_EQ(Describe(AudioVideoScan(kStart, kStart + kSecond, &failingAudio, &video, list, nullptr)),
              "10 HostSource: host failure");
}

// Any audio has a quiet run (its quietest record has loudness 0); here it
// lies before the sixth picture and only disarms the forced break.
TEST_F(AudioVideoScanTest, UnbrokenRecordingGivesOnlyOpeningAndClosingRecords) {
    AddAudio(audio, 4.0);
    VideoBuilder pictures(kWidth, kHeight);
    pictures.Ramp(40, 140, 100);
    pictures.AddTo(video);
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].time, kStart);
    EXPECT_EQ(records[1].time, kStart + 100 * kFrame);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, 0.0);
        EXPECT_EQ(record.videoValue, 0.0f);
        EXPECT_EQ(record.auxValue, 0.0f);
    }
    EXPECT_TRUE(list->HasIndex());
    EXPECT_EQ(video.stopCalls, 1);
    EXPECT_EQ(video.samplesReleased, video.samplesHandedOut);
}

// Scenes 0 to 2 give no record; scene 3 and later give one at their start,
// with the lowest audio level within 0.5 s and the framing similarity.
TEST_F(AudioVideoScanTest, ScenesFromTheFourthOnGiveRecords) {
    AddAudio(audio, 10.0);
    Shots({{60, 25}, {120, 25}, {60, 25}, {120, 25}, {60, 25}, {120, 25}}).AddTo(video);
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].time, kStart + 75 * kFrame);
    EXPECT_EQ(records[2].time, kStart + 100 * kFrame);
    EXPECT_EQ(records[3].time, kStart + 150 * kFrame);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(records[i].videoValue, 1.0f);  // full-frame like the scenes before
        EXPECT_EQ(records[i].auxValue, 0.5f);
        EXPECT_GT(records[i].level, 10.0);  // the noise, not the 0.5 of no audio
        EXPECT_EQ(records[i].score, 0.0);
    }
}

TEST_F(AudioVideoScanTest, SceneWithoutAudioNearItsStartGetsLevelHalf) {
    audio.SetAudioFormat(1, kRate);  // no samples at all
    Shots({{60, 25}, {120, 25}, {60, 25}, {120, 25}, {60, 25}}).AddTo(video);
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].level, 0.5);
}

// A letterboxed scene after two full-frame ones is framed unlike both.
TEST_F(AudioVideoScanTest, FramingSimilarityComparesTheTwoScenesBefore) {
    AddAudio(audio, 10.0);
    VideoBuilder pictures(kWidth, kHeight);
    pictures.Steady(YV12Picture(kWidth, kHeight, 60), 25)
        .Steady(YV12Picture(kWidth, kHeight, 120), 25)
        .Steady(YV12Picture(kWidth, kHeight, 60), 25)
        .Steady(YV12Picture(kWidth, kHeight, 200).Letterbox(6), 25)
        .Steady(YV12Picture(kWidth, kHeight, 120).Letterbox(6), 25)
        .Steady(YV12Picture(kWidth, kHeight, 60), 25);
    pictures.AddTo(video);
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 4u);
    // Scene 3 (7, 7, 1, 1) against full frames (2, 1, 1, 1): 5 / 16.
    EXPECT_FLOAT_EQ(records[1].videoValue, 5.0f / 16.0f);
    EXPECT_EQ(records[2].videoValue, 1.0f);
}

// Pictures without a whole luminance plane are not measured: they neither
// break the course nor are read past their end.
TEST_F(AudioVideoScanTest, PicturesWithoutAWholePlaneAreSkipped) {
    AddAudio(audio, 10.0);
    const YV12Picture grey(kWidth, kHeight, 100);
    VideoBuilder pictures(kWidth, kHeight);
    pictures.Steady(grey, 30)
        .Truncated(YV12Picture(kWidth, kHeight, 250), kWidth * kHeight - 1)
        .Truncated(grey, 0)
        .Steady(grey, 10)
        .Truncated(YV12Picture(kWidth, kHeight, 5), kWidth * kHeight / 2)
        .Steady(grey, 30);
    pictures.AddTo(video);
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].time, kStart + 73 * kFrame);
    EXPECT_EQ(video.samplesReleased, 73);
}

// A picture whose time the host cannot give keeps the times of the one
// before: here the last picture, so the closing record ends where the
// picture before it does. The host's errors are released.
TEST_F(AudioVideoScanTest, HostFailuresOfAPictureKeepTheTimesBefore) {
    AddAudio(audio, 2.0);
    Shots({{100, 20}}).AddTo(video);
    video.failGetTimeAt = 19;
    video.failGetDataAt = 5;
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].time, kStart + 19 * kFrame);
    EXPECT_EQ(video.hostErrorsReleased, 2);
    EXPECT_EQ(video.samplesReleased, 20);
}

TEST_F(AudioVideoScanTest, UserBreakStopsWithoutClosingRecord) {
    AddAudio(audio, 2.0);
    Shots({{100, 50}}).AddTo(video);
    // The audio pass asks before every sample and once more at the end.
    const int audioQueries = static_cast<int>(audio.SampleCount()) + 1;
    RecordingProgress progress(audioQueries + 3);
    EXPECT_EQ(Describe(Scan(1000 * kSecond, &progress)), "15 CVornContentFinder::AudioVideoScan: User break");
    EXPECT_EQ(video.samplesHandedOut, 3);
    EXPECT_EQ(video.samplesReleased, 3);
    EXPECT_EQ(video.stopCalls, 1);
    EXPECT_EQ(list->GetCount(), 1);  // the opening record only
    EXPECT_FALSE(list->HasIndex());

    // The video pass reports the last three quarters of the scan.
    ASSERT_FALSE(progress.reports.empty());
    const auto& last = progress.reports.back();
    EXPECT_DOUBLE_EQ(last.fraction, 2.0 * kFrame / (1000.0 * kSecond) * 0.75 + 0.25);
    EXPECT_EQ(last.position, 250);
}

// The video pass asks after every pull: after each picture, after the null
// picture that ends the source and after the picture that reaches the
// region's end. A break at the last query still fails the scan.
TEST_F(AudioVideoScanTest, BreakQueryFollowsEveryPull) {
    struct Case {
        const char* name;
        int64_t length;
        int pulls;
    };
    const Case cases[] = {
        {"source ends", 1000 * kSecond, 21},  // 20 pictures and the null one
        {"region ends", 10 * kFrame, 10},     // the tenth picture reaches the end unmeasured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource sound;
        AddAudio(sound, 0.3);  // shorter than either region: one query per sample and one at the end
        const int audioQueries = static_cast<int>(sound.SampleCount()) + 1;
        FakeSource pictures;
        Shots({{100, 20}}).AddTo(pictures);

        RecordingProgress counting;
        ASSERT_EQ(Describe(AudioVideoScan(kStart, kStart + c.length, &sound, &pictures, list, &counting)), "ok");
        EXPECT_EQ(pictures.samplesHandedOut, std::min(c.pulls, 20));
        EXPECT_EQ(counting.queries, audioQueries + c.pulls);

        FakeSource breakingSound;
        AddAudio(breakingSound, 0.3);
        FakeSource breakingPictures;
        Shots({{100, 20}}).AddTo(breakingPictures);
        RecordingProgress breaking(audioQueries + c.pulls);
        EXPECT_EQ(Describe(AudioVideoScan(kStart, kStart + c.length, &breakingSound, &breakingPictures, list, &breaking)),
                  "15 CVornContentFinder::AudioVideoScan: User break");
        EXPECT_EQ(breaking.queries, audioQueries + c.pulls);
        EXPECT_EQ(breakingPictures.samplesReleased, breakingPictures.samplesHandedOut);
        EXPECT_EQ(breakingPictures.stopCalls, 1);
        EXPECT_EQ(list->GetCount(), 1);  // the opening record only
        EXPECT_FALSE(list->HasIndex());
    }
}

// The quietest point of a quiet audio run closes the scene running there,
// even without a visual break; a run before the sixth picture only disarms.
TEST_F(AudioVideoScanTest, QuietAudioForcesABreak) {
    const std::vector<std::pair<uint8_t, int>> shots = {{60, 25}, {120, 25}, {60, 25}, {120, 100}, {60, 25}};
    {
        AddAudio(audio, 10.0);
        Shots(shots).AddTo(video);
        ASSERT_EQ(Describe(Scan()), "ok");
        // Scene 3 runs from picture 75 to the end: no record for it.
        EXPECT_EQ(list->GetCount(), 3);
    }
    FakeSource quietAudio;
    AddAudio(quietAudio, 10.0, {{5.0, 5.5}});
    FakeSource pictures;
    Shots(shots).AddTo(pictures);
    ASSERT_EQ(Describe(AudioVideoScan(kStart, kStart + 1000 * kSecond, &quietAudio, &pictures, list, nullptr)), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].time, kStart + 75 * kFrame);
    // Scene 4 starts two pictures before the first one after the quietest
    // record, which lies inside the silence.
    EXPECT_GE(records[2].time, kStart + 5 * kSecond - 3 * kFrame);
    EXPECT_LE(records[2].time, kStart + 55 * kSecond / 10);
    EXPECT_EQ(records[2].level, 0.0);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
