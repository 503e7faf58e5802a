// The content finder's video and audio-video frameworks driven as a host
// drives them: the shared library loaded at run time, objects made by
// CreateObject, synthetic pictures and audio from fake sources.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/ComponentLibrary.h"
#include "tests/support/FakeSource.h"
#include "tests/support/PictureBuilder.h"
#include "tests/support/TempDir.h"
#include "VornComponent.h"

namespace VornTest {
namespace {

constexpr int64_t kSecond = 10000000;
constexpr int kPicturesPerSecond = 25;

double Seconds(int64_t time) { return static_cast<double>(time) / kSecond; }

// The raw records as the finder's state file holds them.
std::vector<RawAudioRecord> SavedAudioRecords(IVornContentFinder* finder) {
    TempDir dir;
    const auto path = dir.Wide("raw.state");
    EXPECT_EQ(Describe(finder->SaveState(path.c_str())), "ok");
    const std::vector<uint8_t> bytes = ReadBytes(dir.Path("raw.state"));
    std::vector<RawAudioRecord> records;
    int32_t size = 0;
    if (bytes.size() < 4) return records;
    std::memcpy(&size, bytes.data(), 4);
    EXPECT_EQ(size, 40);
    for (size_t offset = 4; offset + sizeof(RawAudioRecord) <= bytes.size(); offset += sizeof(RawAudioRecord)) {
        RawAudioRecord record;
        std::memcpy(&record, bytes.data() + offset, sizeof record);
        records.push_back(record);
    }
    return records;
}

class VideoFrameworksHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(library.Factory(), nullptr) << "component library not loadable";
        finder = library.Create<IVornContentFinder>(CLSID_VornContentFinder);
        ASSERT_NE(finder, nullptr);
    }
    void TearDown() override {
        if (finder) {
            EXPECT_EQ(finder->Release(), 0u);
        }
    }

    ComponentLibrary library;
    IVornContentFinder* finder = nullptr;
};

// Five noisy shots of 3 s meeting in hard cuts; the fourth returns to the
// first. Segments end at the cuts; the stretch after the last cut is none.
TEST_F(VideoFrameworksHost, VideoSegmentsEndAtTheCutsAndGroupReturningShots) {
    const int32_t width = 160;
    const int32_t height = 120;
    VideoBuilder pictures(width, height);
    const uint8_t shots[] = {60, 140, 200, 60, 100};
    uint32_t seed = 1;
    for (uint8_t luma : shots) {
        pictures.Noisy(YV12Picture(width, height, luma).Logo(Corner::TopRight, 16), 3 * kPicturesPerSecond, 3, seed);
        seed += 1000;
    }
    FakeSource video;
    pictures.AddTo(video);
    FakeSource audio;
    RecordingProgress progress;

    const int64_t start = 2 * kSecond;
    EXPECT_EQ(Describe(finder->SetFramework(FrameworkVideo)), "ok");
    EXPECT_EQ(Describe(finder->AnalyzeContent(&video, &audio, start, start + 15 * kSecond, 1, &progress)), "ok");
    EXPECT_EQ(video.samplesReleased, 5 * 3 * kPicturesPerSecond);
    EXPECT_EQ(video.stopCalls, 1);
    EXPECT_EQ(audio.seekCalls, 0);
    EXPECT_EQ(finder->GetStateSize(), 4 + 24 * 5 * 3 * kPicturesPerSecond);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_GE(progress.reports.back().position, 990);

    const auto plain = Segments(finder, 0);
    ASSERT_EQ(plain.size(), 4u);
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plain[i].start, start + static_cast<int64_t>(i) * 3 * kSecond);
        EXPECT_EQ(plain[i].end, start + static_cast<int64_t>(i + 1) * 3 * kSecond);
        EXPECT_EQ(plain[i].value, 0.0f);
    }
    const auto grouped = Segments(finder, 1);
    ASSERT_EQ(grouped.size(), 4u);
    const float groups[] = {0.0f, 1.0f, 2.0f, 0.0f};
    for (size_t i = 0; i < grouped.size(); ++i) {
        EXPECT_EQ(grouped[i].end, plain[i].end);
        EXPECT_EQ(grouped[i].value, groups[i]) << "segment " << i;
    }
}

// A synthetic broadcast: a letterboxed programme with a logo and continuous
// audio, an advertising block of full-frame spots without logo, separated by
// black and silence, and the programme again.
class Broadcast {
public:
    static constexpr int32_t kWidth = 128;
    static constexpr int32_t kHeight = 96;
    static constexpr uint32_t kRate = 8000;

    Broadcast() : m_video(kWidth, kHeight), m_audio(1, kRate) {}

    // Shots of 10 s, each a little brighter or darker than the one before.
    void Programme(int shots) {
        for (int i = 0; i < shots; ++i) {
            const auto luma = static_cast<uint8_t>(100 + 30 * ((m_shot++ % 3) - 1));
            m_video.Steady(YV12Picture(kWidth, kHeight, luma).Letterbox(12).Logo(Corner::TopRight, 12), 10 * kPicturesPerSecond);
            for (int s = 0; s < 10; ++s) m_audio.Noise(1.0, 3000.0 + 1500.0 * std::sin(m_seconds++), m_seed++);
        }
    }

    // A spot of two shots, each `seconds` long, with quiet audio.
    void Spot(int seconds, uint8_t luma) {
        m_video.Steady(YV12Picture(kWidth, kHeight, luma), seconds * kPicturesPerSecond);
        m_video.Steady(YV12Picture(kWidth, kHeight, static_cast<uint8_t>(luma / 2 + 40)), seconds * kPicturesPerSecond);
        m_audio.Noise(2.0 * seconds, 400.0, m_seed++);
        m_seconds += 2 * seconds;
    }

    // 2 s of black and silence.
    void Break() {
        m_video.Steady(YV12Picture(kWidth, kHeight, kBlack), 2 * kPicturesPerSecond);
        m_audio.Silence(2.0);
        m_seconds += 2.0;
    }

    double Seconds() const { return m_seconds; }

    void AddTo(FakeSource& video, FakeSource& audio) const {
        m_video.AddTo(video);
        audio.SetAudioFormat(1, kRate);
        m_audio.AddTo(audio, kRate / 10);
    }

private:
    VideoBuilder m_video;
    PcmBuilder m_audio;
    int m_shot = 0;
    double m_seconds = 0.0;
    uint32_t m_seed = 1;
};

TEST_F(VideoFrameworksHost, AudioVideoScoresTheAdvertisingBoundariesLowest) {
    Broadcast broadcast;
    broadcast.Programme(15);
    const double blockStart = broadcast.Seconds();
    broadcast.Break();
    broadcast.Spot(10, 180);
    broadcast.Break();
    broadcast.Spot(12, 70);
    broadcast.Break();
    broadcast.Spot(8, 150);
    broadcast.Break();
    const double blockEnd = broadcast.Seconds();
    broadcast.Programme(15);
    const double length = broadcast.Seconds();
    FakeSource video;
    FakeSource audio;
    broadcast.AddTo(video, audio);
    RecordingProgress progress;

    EXPECT_EQ(Describe(finder->SetFramework(FrameworkAudioVideo)), "ok");
    EXPECT_EQ(Describe(finder->AnalyzeContent(&video, &audio, 0, static_cast<int64_t>(length * kSecond), 1, &progress)),
              "ok");
    EXPECT_EQ(video.samplesReleased, video.samplesHandedOut);
    EXPECT_EQ(audio.samplesReleased, audio.samplesHandedOut);
    EXPECT_EQ(video.stopCalls, 1);
    EXPECT_EQ(audio.stopCalls, 1);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_GE(progress.reports.back().position, 990);

    // The records at the two boundaries score below every scene record
    // inside the programme, which all score above the sensitivity.
    const auto records = SavedAudioRecords(finder);
    ASSERT_GT(records.size(), 30u);
    double boundaryScore[2] = {2.0, 2.0};
    double lowestProgramme = 2.0;
    int programmeScenes = 0;
    for (size_t i = 1; i + 1 < records.size(); ++i) {
        const double t = Seconds(records[i].time);
        EXPECT_EQ(records[i].auxValue, 0.5f);
        if (std::fabs(t - blockStart) < 0.5) boundaryScore[0] = std::min(boundaryScore[0], records[i].score);
        if (std::fabs(t - blockEnd) < 0.5) boundaryScore[1] = std::min(boundaryScore[1], records[i].score);
        if ((t > 5.0 && t < blockStart - 1.0) || (t > blockEnd + 1.0 && t < length - 1.0)) {
            lowestProgramme = std::min(lowestProgramme, records[i].score);
            ++programmeScenes;
        }
    }
    EXPECT_EQ(programmeScenes, 25);  // 12 and 13 shot changes; the last scene never closes
    EXPECT_GT(lowestProgramme, 0.5);
    EXPECT_LT(boundaryScore[0], 0.01);
    EXPECT_LT(boundaryScore[1], 0.01);

    // Mode 2: the spots of the block merge into one 0.25 segment between
    // programme parts longer than 125 s rated 1.0.
    const auto merged = Segments(finder, 2);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_NEAR(Seconds(merged[0].start), 0.0, 1e-9);
    EXPECT_NEAR(Seconds(merged[0].end), blockStart, 0.5);
    EXPECT_EQ(merged[0].value, 1.0f);
    EXPECT_NEAR(Seconds(merged[1].end), blockEnd, 0.5);
    EXPECT_EQ(merged[1].value, 0.25f);
    EXPECT_NEAR(Seconds(merged[2].end), length, 0.1);
    EXPECT_EQ(merged[2].value, 1.0f);

    // Unmerged, every segment inside the block is a spot or a break: 0.25.
    for (const ContentSegment& segment : Segments(finder, 0)) {
        const double middle = Seconds((segment.start + segment.end) / 2);
        if (middle > blockStart && middle < blockEnd) {
            EXPECT_EQ(segment.value, 0.25f);
        }
    }
}

}  // namespace
}  // namespace VornTest
