/*
 * Runs AudioScan over a fake source that hands out prepared PCM and checks the loudness records it
 * puts in a list. A test sets the format, queues samples and sets failure switches before it
 * scans, then reads the records and the source's counters for seeks, stops and releases. Loudness
 * is measured over a sliding window of 100 ms, and a record holds the quietest window out of one
 * window length of positions. Audio of n whole windows therefore gives n - 1 records: 1 s gives 9,
 * 2 s gives 19. Times are in units of 100 ns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/AllocationFailure.h"
#include "finder/AudioScan.h"
#include "tests/support/Capture.h"
#include "tests/support/FakeSource.h"
#include "tests/support/FinderTestSupport.h"
#include "component/Timer.h"

namespace VornTest {
namespace {

// The fixture owns the list through its reference count and makes a new one for each test. Loops
// inside a test share that one list.
class AudioScanTest : public ::testing::Test {
protected:
    void SetUp() override { list = new CVornList(sizeof(RawAudioRecord)); }
    // Zero proves that the scan kept no reference to the list; a leftover one would fail here in
    // whichever test caused it.
    void TearDown() override { EXPECT_EQ(list->Release(), 0u); }

    // Passes no timer, so tests of time estimates must call AudioScan directly, as must those that
    // pass null or a different list.
    std::string Scan(FakeSource& source, int64_t start, int64_t end, IProgressCallback* progress = nullptr,
                     double offset = 0.0, double scale = 1.0) {
        return Describe(AudioScan(&source, start, end, list, progress, nullptr, offset, scale));
    }
    std::vector<RawAudioRecord> Records() const { return ReadAll<RawAudioRecord>(*list); }

    CVornList* list = nullptr;
};

TEST_F(AudioScanTest, RefusesWhatItCannotScan) {
    DebugCapture debug;
    FakeSource source;
    source.SetAudioFormat(1, 44100);
    EXPECT_EQ(Describe(AudioScan(nullptr, 0, 1, list, nullptr, nullptr, 0, 1)),
              "1 CVornContentFinder::AudioScan: null pointer argument");
    EXPECT_EQ(Describe(AudioScan(&source, 0, 1, nullptr, nullptr, nullptr, 0, 1)),
              "1 CVornContentFinder::AudioScan: null pointer argument");
    // The list is refused for its element size, which is the only thing wrong here: source and
    // format are valid.
    CVornList* video = new CVornList(sizeof(RawVideoRecord));
    EXPECT_EQ(Describe(AudioScan(&source, 0, 1, video, nullptr, nullptr, 0, 1)),
              "1 CVornContentFinder::AudioScan: invalid audio list size");
    video->Release();
    // Three calls, three messages: a refused scan still writes its debug line, so that happens
    // ahead of the argument checks.
    ASSERT_EQ(debug.Messages().size(), 3u);
    EXPECT_EQ(debug.Messages()[0], "Audio scan");
    EXPECT_EQ(source.seekCalls, 0);
}

TEST_F(AudioScanTest, RefusesFormatsWithoutFramesOrWindows) {
    const RawAudioRecord kept = AudioRecord(5, 1.0);
    list->Append(&kept, sizeof kept);
    const struct {
        uint16_t channels;
        // A rate of 9 gives 9 / 10 = 0 frames per window, and 0 channels give a frame of no bytes.
        // The last three entries are refused for being too large.
        uint32_t rate;
    } formats[] = {{0, 44100}, {2, 9}, {1, 0}, {2, 768001}, {2, 4294967295u}, {65, 48000}};
    for (const auto& format : formats) {
        FakeSource source;
        source.SetAudioFormat(format.channels, format.rate);
        EXPECT_EQ(Scan(source, 0, kSecond), "1 CVornContentFinder::AudioScan: invalid audio format");
        EXPECT_EQ(source.seekCalls, 0);
    }
    // The old record survives because the format is checked before the list is emptied.
    EXPECT_EQ(list->GetCount(), 1);
}

TEST_F(AudioScanTest, RingThatCannotBeAllocatedKeepsTheRecords) {
    const RawAudioRecord kept = AudioRecord(5, 1.0);
    list->Append(&kept, sizeof kept);
    FakeSource source;
    source.SetAudioFormat(2, 44100);
    // The window at 44100 Hz is 4410 frames, and the ring rounds that up to a power of two: 4096
    // is too small, so 8192 entries. The size must match the scan's request exactly, which the
    // count of refusals below confirms.
    ScopedNothrowFailure failure(8192 * sizeof(uint32_t));
    EXPECT_EQ(Scan(source, 0, kSecond), "6 CVornContentFinder::AudioScan: cannot allocate temp buffer");
    EXPECT_EQ(failure.Refused(), 1);
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(source.seekCalls, 0);
}

TEST_F(AudioScanTest, MonoSilenceGivesOneRecordPer100msAfterTheFirstTwoWindows) {
    FakeSource source;
    source.SetAudioFormat(1, 44100);
    PcmBuilder(1, 44100).Silence(1.0).AddTo(source, 44100);
    const int64_t start = 3 * kSecond;
    EXPECT_EQ(Scan(source, start, start + 2 * kSecond), "ok");
    EXPECT_EQ(source.lastSeek, start);
    EXPECT_EQ(source.stopCalls, 1);
    const auto records = Records();
    ASSERT_EQ(records.size(), 9u);
    for (size_t i = 0; i < records.size(); ++i) {
        // A record's time is the middle of its window: the first window ends at 0.1 s, so its
        // record lies at 0.05 s, or 500000. In silence all windows tie and the earliest wins,
        // which keeps the records exactly 0.1 s apart, up to 0.85 s.
        EXPECT_EQ(records[i].time, start + 500000 + static_cast<int64_t>(i) * 1000000);
        EXPECT_EQ(records[i].level, 0.0);
        EXPECT_EQ(records[i].score, 0.0);
        EXPECT_EQ(records[i].videoValue, 0.0f);
    }
    EXPECT_TRUE(list->HasIndex());
}

TEST_F(AudioScanTest, LevelIsTheRootOfTheWindowEnergyOverItsLength) {
    FakeSource source;
    source.SetAudioFormat(2, 8000);
    PcmBuilder pcm(2, 8000);
    for (int i = 0; i < 8000; ++i) pcm.Frame(100);  // second channel silent
    pcm.AddTo(source, 800);
    EXPECT_EQ(Scan(source, 0, kSecond), "ok");
    const auto records = Records();
    // Stops the test here on a wrong count, since the next lines index the vector.
    ASSERT_EQ(records.size(), 9u);
    // sqrt(800 * 100^2) / 800
    EXPECT_DOUBLE_EQ(records[0].level, std::sqrt(800.0 * 10000.0) / 800.0);
}

TEST_F(AudioScanTest, AClickMovesARecordOnlyWhenEveryWindowOfTheBlockHoldsIt) {
    // 8 kHz: W = 800. Silence, then a click at frame 1000: the windows ending
    // at frames 1000..1799 hold it. The block of windows 800..1599 still has
    // quiet windows (800..999), so its record stays at the first of them.
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    PcmBuilder pcm(1, 8000);
    pcm.Silence(1000.0 / 8000);
    pcm.Frame(20000);
    pcm.Silence(1.0);
    // 333 does not divide 800, so windows span several samples and the running energy has to carry
    // over from one to the next.
    pcm.AddTo(source, 333);
    EXPECT_EQ(Scan(source, 0, 2 * kSecond), "ok");
    const auto records = Records();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].time, 500000);  // window ending at frame 800
    EXPECT_EQ(records[0].level, 0.0);
    // The block of windows 1600..2399 holds the click up to 1799, so its quietest window ends at
    // 1800: 1800 * 1250 - 500000 = 1750000, 200 frames later than in plain silence.
    EXPECT_EQ(records[1].time, 1800 * 1250 - 500000);  // first window past the click
    EXPECT_EQ(records[1].level, 0.0);
}

TEST_F(AudioScanTest, WindowWhoseLengthIsAPowerOfTwoIsTheLastWFrames) {
    // 10,240 samples per second: W = 1024 = ring size. A constant signal
    // gives the same window energy everywhere, so every record has the level
    // of W frames of it.
    FakeSource source;
    source.SetAudioFormat(1, 10240);
    PcmBuilder pcm(1, 10240);
    for (int i = 0; i < 10240; ++i) pcm.Frame(300);
    pcm.AddTo(source, 1000);
    EXPECT_EQ(Scan(source, 0, kSecond), "ok");
    const auto records = Records();
    ASSERT_EQ(records.size(), 9u);
    // The root of 92160000 is 9600, and 9600 / 1024 = 9.375. A ring that lost or doubled one frame
    // at the wrap would change this.
    for (const auto& record : records) EXPECT_DOUBLE_EQ(record.level, std::sqrt(1024.0 * 90000.0) / 1024.0);
}

TEST_F(AudioScanTest, OnlyWholeFramesOfASampleAreMeasured) {
    // Stereo, samples of 4003 bytes: 1000 whole frames and 3 stray bytes each.
    FakeSource source;
    source.SetAudioFormat(2, 8000);
    std::vector<uint8_t> bytes(4003, 0);
    for (size_t i = 0; i + 4 <= 4000; i += 4) bytes[i] = 10;  // first channel 10
    bytes[4000] = 0xFF;
    bytes[4001] = 0x7F;  // a loud partial frame that must not count
    bytes[4002] = 0xFF;
    // 1000 frames at 8 kHz last 125 ms, hence the step of 1250000.
    for (int k = 0; k < 8; ++k) source.AddSample(k * 1250000, (k + 1) * 1250000, bytes);
    EXPECT_EQ(Scan(source, 0, 10 * kSecond), "ok");
    const auto records = Records();
    ASSERT_EQ(records.size(), 9u);  // 8000 frames
    for (const auto& record : records) EXPECT_DOUBLE_EQ(record.level, std::sqrt(800.0 * 100.0) / 800.0);
}

TEST_F(AudioScanTest, SixChannelsMeasureTheFirst) {
    FakeSource source;
    source.SetAudioFormat(6, 8000);
    PcmBuilder pcm(6, 8000);
    pcm.Silence(0.5);
    pcm.AddTo(source, 777);
    EXPECT_EQ(Scan(source, 0, kSecond), "ok");
    // 0.5 s is 4000 frames, or 5 windows, so 4 records. Counting single channel values as frames
    // would give many more.
    EXPECT_EQ(list->GetCount(), 4);
}

TEST_F(AudioScanTest, SampleStartingPastTheRegionIsTheLastOneMeasured) {
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    PcmBuilder(1, 8000).Silence(3.0).AddTo(source, 8000);  // samples at 0, 1 and 2 s
    EXPECT_EQ(Scan(source, 0, kSecond / 2), "ok");
    EXPECT_EQ(source.samplesHandedOut, 2);  // the sample at 1 s is past 0.5 s: measured, then the end
    // The second sample is measured whole, although the region ends before it starts: 16000 frames
    // are 20 windows, so 19 records.
    EXPECT_EQ(list->GetCount(), 19);
    EXPECT_EQ(source.samplesReleased, 2);
}

TEST_F(AudioScanTest, HostFailuresEndTheScanWithTheirErrorObject) {
    struct Case {
        const char* name;
        // Sample indexes count from 0, and -1 turns a failure off: getTimeAt 2 fails on the third
        // sample, after two were measured.
        int getTimeAt, getDataAt, nullDataAt;
        bool seek;
        const char* result;
        int32_t records;
        int stops;
    } cases[] = {
        {"seek", -1, -1, -1, true, "10 HostSource: host failure", 0, 0},
        // one-second samples; two measured give 19 records, one gives 9
        {"time", 2, -1, -1, false, "7 HostSource: host failure", 19, 1},
        {"data", -1, 1, -1, false, "8 HostSource: host failure", 9, 1},
        {"null data", -1, -1, 2, false, "ok", 19, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.SetAudioFormat(1, 8000);
        PcmBuilder(1, 8000).Silence(3.0).AddTo(source, 8000);
        source.failSeek = c.seek;
        source.failGetTimeAt = c.getTimeAt;
        source.failGetDataAt = c.getDataAt;
        source.nullDataAt = c.nullDataAt;
        EXPECT_EQ(Scan(source, 0, 10 * kSecond), c.result);
        // The cases share one list, so going from 19 records to 9 also shows that a scan drops the
        // records of the one before.
        EXPECT_EQ(list->GetCount(), c.records);
        // Stop pairs with a successful seek: when the seek itself fails, nothing was started and
        // no stop is expected.
        EXPECT_EQ(source.stopCalls, c.stops);
        EXPECT_EQ(source.samplesReleased, source.samplesHandedOut);
        // The order matters too: a sample must be released before the source is stopped, also on
        // the error paths.
        EXPECT_FALSE(source.stoppedWithSampleOut);
    }
}

TEST_F(AudioScanTest, UnusedWaveFormatErrorIsReleased) {
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    source.failWaveFormat = true;  // returns an error and copies nothing
    EXPECT_EQ(Scan(source, 0, kSecond), "1 CVornContentFinder::AudioScan: invalid audio format");
    // The caller gets the scan's own format error instead of the host's, so the scan has to
    // release the host's object itself.
    EXPECT_EQ(source.hostErrorsReleased, 1);
    EXPECT_EQ(source.lastWaveFormatSize, 18);
}

TEST_F(AudioScanTest, UserBreakOnTheFirstQueryStopsAtOnce) {
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    PcmBuilder(1, 8000).Silence(2.0).AddTo(source, 800);
    RecordingProgress progress(1);
    EXPECT_EQ(Scan(source, 0, 2 * kSecond, &progress), "15 CVornContentFinder::AudioScan: user break");
    EXPECT_EQ(source.stopCalls, 1);
    // The break is asked for before a sample is pulled, but after the seek, which is why one stop
    // is still due.
    EXPECT_EQ(source.samplesHandedOut, 0);
    EXPECT_EQ(list->GetCount(), 0);
}

TEST_F(AudioScanTest, UserBreakLaterKeepsTheRecordsSoFarIndexed) {
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    PcmBuilder(1, 8000).Silence(2.0).AddTo(source, 800);
    RecordingProgress progress(11);  // ten samples of 100 ms are measured
    EXPECT_EQ(Scan(source, 0, 2 * kSecond, &progress), "15 CVornContentFinder::AudioScan: user break");
    // Ten samples of 800 frames are 10 windows, so 9 records; the break still builds the index
    // over them.
    EXPECT_EQ(list->GetCount(), 9);
    EXPECT_TRUE(list->HasIndex());
    EXPECT_EQ(source.samplesReleased, 10);
}

TEST_F(AudioScanTest, ProgressIsReportedWhenThePositionChangesAndIsPositive) {
    // Samples every 0.6 s of a 1-s region: positions 0, 600 (the third
    // sample at 1.2 s lies past the region and is the last).
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    PcmBuilder(1, 8000).Silence(3.0).AddTo(source, 4800);
    RecordingProgress progress;
    EXPECT_EQ(Scan(source, 0, kSecond, &progress, 0.0, 0.25), "ok");
    ASSERT_EQ(progress.reports.size(), 2u);
    // The sample at 0.6 s scales to 0.6 * 0.25 = 0.15, or 150 of 1000. The sample at 0 gives
    // position 0 and no report.
    EXPECT_EQ(progress.reports[0].position, 150);
    EXPECT_EQ(progress.reports[0].range, 1000);
    EXPECT_DOUBLE_EQ(progress.reports[0].fraction, 0.15);
    EXPECT_EQ(progress.reports[0].total, 0.0);  // no timer: no estimate
    // 1.2 * 0.25 = 0.3: the last sample's position is not clamped to the region, so it exceeds the
    // 250 that the scale would suggest as the end.
    EXPECT_EQ(progress.reports[1].position, 300);
    EXPECT_EQ(progress.unknownCalls, 0u);
}

TEST_F(AudioScanTest, TimeEstimatesComeFromTheTimer) {
    FakeSource source;
    source.SetAudioFormat(1, 8000);
    PcmBuilder(1, 8000).Silence(1.0).AddTo(source, 4000);
    RecordingProgress progress;
    CTimer timer;
    timer.Start();
    EXPECT_EQ(Describe(AudioScan(&source, 0, kSecond, list, &progress, &timer, 0.0, 1.0)), "ok");
    ASSERT_EQ(progress.reports.size(), 1u);
    const auto& report = progress.reports[0];
    EXPECT_EQ(report.position, 500);
    EXPECT_GE(report.total, 0.0);
    // At position 500 of 1000 half the work is left, so the remaining time is half the total,
    // whatever the timer measured.
    EXPECT_NEAR(report.remaining, report.total / 2.0, 1e-9);
}

}  // namespace
}  // namespace VornTest
