/*
 * Checks the scan that reads pictures from a source over a time region and stores a time, a mean
 * and a continuity error for each. A fake source supplies uniform pictures, so the expected mean
 * is the byte value itself, and it counts seeks, stops and the samples handed out and released.
 * The scan seeks first, then takes pictures until the source runs out, the region is passed or the
 * progress callback breaks it off. The tests write into one list owned by the fixture, so a scan
 * has to empty it before adding its own records.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeSource.h"
#include "finder/VideoScan.h"
#include "VornFinder.h"
#include "component/VornList.h"

namespace VornMultiZodivEruverter {
namespace {

using VornTest::Describe;
using VornTest::FakeSource;
using VornTest::RecordingProgress;

constexpr int64_t kFrame = 400000;
constexpr int64_t kStart = 50000000;  // 5 s

// One picture per mean, every byte of it that value.
void AddPictures(FakeSource& source, const std::vector<int>& means, int32_t length = 96) {
    for (size_t k = 0; k < means.size(); ++k) {
        // Sample times count from the seek position, not from the start of the recording: picture
        // 2 is supplied at 800,000 and recorded at kStart + 800,000 = 50,800,000.
        const int64_t t = static_cast<int64_t>(k) * kFrame;
        source.AddSample(t, t + kFrame, std::vector<uint8_t>(static_cast<size_t>(length), static_cast<uint8_t>(means[k])));
    }
}

std::vector<RawVideoRecord> Records(const CVornList& list) {
    std::vector<RawVideoRecord> records(static_cast<size_t>(list.GetCount()));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(list.GetAt(static_cast<int32_t>(i), &records[i], sizeof(RawVideoRecord)));
    }
    return records;
}

class VideoScanTest : public ::testing::Test {
protected:
    // The fixture holds the reference to list, so a test must not release it.
    ~VideoScanTest() override { list->Release(); }

    // The default end lies 1000 pictures past the start, more than any test supplies, so such a
    // scan ends because the source has no more samples.
    IZulError* Scan(int64_t end = kStart + 1000 * kFrame, IProgressCallback* progress = nullptr) {
        return VideoScan(&source, kStart, end, list, progress);
    }

    FakeSource source;
    CVornList* list = new CVornList(sizeof(RawVideoRecord));
};

TEST_F(VideoScanTest, RefusesMissingArgumentsAndForeignLists) {
    EXPECT_EQ(Describe(VideoScan(nullptr, 0, 10, list, nullptr)), "1 CVornContentFinder::VideoScan: null pointer argument");
    EXPECT_EQ(Describe(VideoScan(&source, 0, 10, nullptr, nullptr)),
              "1 CVornContentFinder::VideoScan: null pointer argument");
    CVornList* audio = new CVornList(sizeof(RawAudioRecord));
    EXPECT_EQ(Describe(VideoScan(&source, 0, 10, audio, nullptr)),
              "1 CVornContentFinder::VideoScan: invalid video list size");
    audio->Release();
    // The arguments are checked before the source is touched.
    EXPECT_EQ(source.seekCalls, 0);
}

TEST_F(VideoScanTest, SeekFailurePassesTheHostErrorAndLeavesAnEmptyList) {
    // The old record makes the later count of 0 meaningful: the list is emptied even when the seek
    // fails. No stop is expected, since nothing was started.
    RawVideoRecord old{};
    list->Append(&old, sizeof old);
    source.failSeek = true;
    AddPictures(source, {10, 10});
    EXPECT_EQ(Describe(Scan()), "10 HostSource: host failure");
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(source.stopCalls, 0);
}

struct ContinuityCase {
    const char* name;
    std::vector<int> means;
    std::vector<double> errors;
};

TEST_F(VideoScanTest, ContinuityErrorsOfTheWorkedCourses) {
    const ContinuityCase cases[] = {
        {"six pictures", {10, 50, 90, 130, 20, 200}, {0, 0, 0, 0, 0, 0}},
        // Only record 3 has three pictures before it and three from it on.
        {"seven pictures", {10, 10, 10, 100, 100, 100, 100}, {0, 0, 0, 90, 0, 0, 0}},
        {"jump of 190", {10, 10, 10, 10, 200, 200, 200, 200}, {0, 0, 0, 0, 190, 0, 0, 0}},
        {"steady ramp", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const ContinuityCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource pictures;
        AddPictures(pictures, c.means);
        // All cases scan into the same list, so records left over from the case before would break
        // the size check below.
        ASSERT_EQ(Describe(VideoScan(&pictures, kStart, kStart + 1000 * kFrame, list, nullptr)), "ok");
        const auto records = Records(*list);
        ASSERT_EQ(records.size(), c.means.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].time, kStart + static_cast<int64_t>(i) * kFrame);
            EXPECT_EQ(records[i].mean, c.means[i]);
            EXPECT_EQ(records[i].continuityError, c.errors[i]) << "record " << i;
        }
        EXPECT_EQ(pictures.stopCalls, 1);
        // Each sample handed out has to be given back, or the host would run out of buffers.
        EXPECT_EQ(pictures.samplesReleased, pictures.samplesHandedOut);
    }
}

// 9,000,000 bytes of 255 sum beyond 2^31, 17,000,000 beyond 2^32: the mean
// stays 255. A picture without bytes has mean 0.
TEST_F(VideoScanTest, MeanOfLargeBrightAndEmptyPictures) {
    AddPictures(source, {255}, 9000000);
    source.AddSample(kFrame, 2 * kFrame, std::vector<uint8_t>(17000000, 255));
    source.AddSample(2 * kFrame, 3 * kFrame, {});
    VornTest::SampleSpec nullData;
    nullData.start = 3 * kFrame;
    nullData.end = 4 * kFrame;
    nullData.length = 50;  // claims bytes it does not have
    source.AddSample(nullData);
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 4u);
    // 9,000,000 * 255 = 2,295,000,000 would turn negative in a signed 32-bit sum. 17,000,000 * 255
    // = 4,335,000,000 would wrap to 40,032,704 in an unsigned one, a mean of about 2.
    EXPECT_EQ(records[0].mean, 255.0);
    EXPECT_EQ(records[1].mean, 255.0);
    EXPECT_EQ(records[2].mean, 0.0);
    EXPECT_EQ(records[3].mean, 0.0);
}

TEST_F(VideoScanTest, EndsAfterThePictureThatPassesTheRegion) {
    AddPictures(source, std::vector<int>(20, 50));
    // The picture [4F, 5F) passes a region of 4.5 pictures; it is the last.
    ASSERT_EQ(Describe(Scan(kStart + 9 * kFrame / 2)), "ok");
    // Measured from kStart the region ends at 1,800,000. Picture 3 ends at 1,600,000, still
    // inside; picture 4 ends at 2,000,000 and is kept, but nothing is read after it.
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(source.samplesHandedOut, 5);
    EXPECT_EQ(source.samplesReleased, 5);
    EXPECT_TRUE(list->HasIndex());
}

// A picture whose time or data the host cannot give is still recorded: at
// the seek position, or with mean 0. The host's errors are released.
TEST_F(VideoScanTest, HostFailuresOfAPictureAreRecordedAndReleased) {
    AddPictures(source, {10, 20, 30, 40});
    // Both positions count from 0, so picture 1 loses its time and picture 2 its data.
    source.failGetTimeAt = 1;
    source.failGetDataAt = 2;
    ASSERT_EQ(Describe(Scan()), "ok");
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 4u);
    // Without a time the record falls back to kStart instead of 50,400,000, so record times need
    // not rise through the list.
    EXPECT_EQ(records[1].time, kStart);
    EXPECT_EQ(records[1].mean, 20.0);
    EXPECT_EQ(records[2].time, kStart + 2 * kFrame);
    EXPECT_EQ(records[2].mean, 0.0);
    EXPECT_EQ(records[3].mean, 40.0);
    EXPECT_EQ(source.hostErrorsReleased, 2);
    EXPECT_EQ(source.samplesReleased, 4);
}

TEST_F(VideoScanTest, UserBreakKeepsTheRecordsWithTheirContinuity) {
    AddPictures(source, {10, 10, 10, 10, 200, 200, 200, 200, 200, 200});
    RecordingProgress progress(9);  // asked before each picture: eight pictures read
    EXPECT_EQ(Describe(Scan(kStart + 10 * kFrame, &progress)), "15 CVornContentFinder::VideoScan: user break");
    // A break still stops the source once, like a normal end.
    EXPECT_EQ(source.stopCalls, 1);
    const auto records = Records(*list);
    ASSERT_EQ(records.size(), 8u);
    // The errors are worked out for the pictures read so far. Record 4 has pictures 1 to 3 before
    // it and 4 to 7 from it on.
    EXPECT_EQ(records[4].continuityError, 190.0);
    // Positions 0, 100, ..., 700 out of 1000: the first is not reported.
    ASSERT_EQ(progress.reports.size(), 7u);
    // The region holds ten pictures, so each one moves the position by 1000 / 10 = 100.
    EXPECT_EQ(progress.reports[0].position, 100);
    EXPECT_EQ(progress.reports[0].range, 1000);
    EXPECT_DOUBLE_EQ(progress.reports[0].fraction, 0.1);
    EXPECT_EQ(progress.reports[6].position, 700);
}

}  // namespace
}  // namespace VornMultiZodivEruverter
