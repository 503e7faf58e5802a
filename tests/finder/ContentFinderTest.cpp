/*
 * Drives a content finder directly through its reference-counted interface, with fake audio and
 * video sources in place of real media. The usual path is to set a framework, analyse a region
 * into a raw list of records, then ask for a content list built from those records. Results are
 * compared as text, an error code followed by its message, so the tests also fix which check
 * answers first. GetStateSize serves as the view into the raw list: 0 without a list, otherwise 4
 * bytes plus 40 for each audio record.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationFailure.h"
#include "finder/ContentFinder.h"
#include "tests/support/FakeSource.h"
#include "tests/support/FinderTestSupport.h"

namespace VornTest {
namespace {

// Holds one finder and two fake sources per test. Only the audio source gets a format here; the
// video source is passed along because AnalyzeContent refuses a null one even for an audio
// framework.
class ContentFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        finder = new CVornContentFinder();
        finder->AddRef();
        audio.SetAudioFormat(1, 8000);
    }
    // The count must reach zero here, so a reference left behind by a test or by the finder's own
    // calls fails that test.
    void TearDown() override { EXPECT_EQ(finder->Release(), 0u); }

    // A recording of `seconds` of silence in 100-ms samples.
    void Silence(double seconds) { PcmBuilder(1, 8000).Silence(seconds).AddTo(audio, 800); }
    // Needs a framework set beforehand, otherwise the result is the "no valid context set" error.
    // Times are in 100-ns units.
    std::string Analyze(int64_t start, int64_t end, IProgressCallback* progress = nullptr) {
        return Describe(finder->AnalyzeContent(&video, &audio, start, end, 0, progress));
    }

    CVornContentFinder* finder = nullptr;
    FakeSource audio;
    FakeSource video;
};

TEST_F(ContentFinderTest, InvalidFrameworkLeavesNone) {
    for (int32_t framework : {0, 4, -1}) {
        EXPECT_EQ(Describe(finder->SetFramework(framework)), "1 CVornContentFinder::SetFramework: invalid framework");
        EXPECT_EQ(Analyze(0, kSecond), "2 CVornContentFinder::AnalyzeContent: no valid context set");
    }
    EXPECT_EQ(Describe(finder->SetFramework(2)), "ok");
    // A refused value also clears the valid framework set just before, so the next analysis has no
    // context again.
    EXPECT_EQ(Describe(finder->SetFramework(7)), "1 CVornContentFinder::SetFramework: invalid framework");
    EXPECT_EQ(Analyze(0, kSecond), "2 CVornContentFinder::AnalyzeContent: no valid context set");
}

TEST_F(ContentFinderTest, AnalyzeContentChecksSourcesThenRegion) {
    finder->SetFramework(FrameworkAudio);
    EXPECT_EQ(Describe(finder->AnalyzeContent(nullptr, &audio, 0, kSecond, 0, nullptr)),
              "1 CVornContentFinder::AnalyzeContent: null pointer argument");
    EXPECT_EQ(Describe(finder->AnalyzeContent(&video, nullptr, 0, kSecond, 0, nullptr)),
              "1 CVornContentFinder::AnalyzeContent: null pointer argument");
    // The null checks come before any call on the sources, so the video source has not been asked
    // for its duration yet.
    EXPECT_EQ(video.getDurationCalls, 0);

    Silence(1.0);
    EXPECT_EQ(Analyze(0, kSecond), "ok");
    // One second gives ten 100-ms blocks and nine records, one fewer than blocks: 9 * 40 + 4 = 364
    // bytes.
    EXPECT_EQ(finder->GetStateSize(), 9 * 40 + 4);
    // An empty region, with start equal to end, is refused just like a reversed one.
    EXPECT_EQ(Analyze(kSecond, kSecond), "1 CVornContentFinder::AnalyzeContent: invalid region of interest");
    EXPECT_EQ(Analyze(2, 1), "1 CVornContentFinder::AnalyzeContent: invalid region of interest");
    // One duration query for each of the three Analyze calls: the refused regions are judged only
    // after the source has been asked.
    EXPECT_EQ(video.getDurationCalls, 3);
    EXPECT_EQ(finder->GetStateSize(), 9 * 40 + 4);  // the previous raw list stays
}

TEST_F(ContentFinderTest, AsksTheVideoSourceForItsFormatAndReleasesItsError) {
    finder->SetFramework(FrameworkAudio);
    Silence(0.5);
    // A failing video format query does not fail the audio analysis, but the error object the
    // source returned still has to be released, once.
    video.failWaveFormat = true;
    EXPECT_EQ(Analyze(0, kSecond), "ok");
    EXPECT_EQ(video.lastWaveFormatSize, 112);
    EXPECT_EQ(video.hostErrorsReleased, 1);
    // Each source is back at the single reference it had before, so the analysis keeps hold of
    // neither.
    EXPECT_EQ(video.References(), 1);
    EXPECT_EQ(audio.References(), 1);
}

TEST_F(ContentFinderTest, RawListThatCannotBeMadeIsReported) {
    finder->SetFramework(FrameworkAudio);
    Silence(0.5);
    // Makes the non-throwing allocation of the list object fail, picked out by its size.
    ScopedNothrowFailure failure(sizeof(CVornList), 1);
    EXPECT_EQ(Analyze(0, kSecond), "6 CVornContentFinder::AnalyzeContent: cannot create raw data list");
    // Zero means there is no list at all, unlike the 4 bytes reported for a list without records.
    // The audio source was not positioned either, so the list is made before the scan starts.
    EXPECT_EQ(finder->GetStateSize(), 0);
    EXPECT_EQ(audio.seekCalls, 0);
}

TEST_F(ContentFinderTest, StateSizeCountsRecords) {
    EXPECT_EQ(finder->GetStateSize(), 0);
    finder->SetFramework(FrameworkAudio);
    Silence(1.1);  // 11 blocks: 10 records
    EXPECT_EQ(Analyze(0, 2 * kSecond), "ok");
    EXPECT_EQ(finder->GetStateSize(), 404);
}

TEST_F(ContentFinderTest, ScanErrorsPassThroughAndKeepTheRecords) {
    finder->SetFramework(FrameworkAudioVideo);
    Silence(2.0);
    RecordingProgress progress(11);
    // The break requested through the progress callback comes back as the scan's own error, and
    // the nine records gathered until then stay readable.
    EXPECT_EQ(Analyze(0, 2 * kSecond, &progress), "15 CVornContentFinder::AudioScan: user break");
    EXPECT_EQ(finder->GetStateSize(), 9 * 40 + 4);
    audio.failSeek = true;
    EXPECT_EQ(Analyze(0, 2 * kSecond), "10 HostSource: host failure");
    // The second analysis had already replaced the old list by an empty one when the seek failed,
    // so only the 4 header bytes remain. A refused region, by contrast, leaves the previous list
    // alone.
    EXPECT_EQ(finder->GetStateSize(), 4);
}

TEST_F(ContentFinderTest, GetContentChecksItsOutPointerFirst) {
    EXPECT_EQ(Describe(finder->GetContent(0.5, 2, nullptr)), "1 CVornContentFinder::GetContent: null pointer argument");
    IVornContentList* list = nullptr;
    // The framework is checked before the raw list: without either, the context error is the one
    // reported.
    EXPECT_EQ(Describe(finder->GetContent(0.5, 2, &list)), "2 CVornContentFinder::GetContent: invalid context found");
    finder->SetFramework(FrameworkAudio);
    EXPECT_EQ(Describe(finder->GetContent(0.5, 2, &list)), "2 CVornContentFinder::GetContent: no content list found");
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(finder->GetDefaultParameter(), 0.5);
}

TEST_F(ContentFinderTest, ContentListIsASnapshotThatOutlivesTheFinder) {
    finder->SetFramework(FrameworkAudio);
    Silence(5.0);  // all silent: every record more than 1 s after the previous cut is one
    EXPECT_EQ(Analyze(0, 10 * kSecond), "ok");
    IVornContentList* list = nullptr;
    ASSERT_EQ(Describe(finder->GetContent(finder->GetDefaultParameter(), 0, &list)), "ok");
    ASSERT_NE(list, nullptr);
    const int32_t count = list->GetCount();
    // Records are 100 ms apart, so "more than 1 s" means a stride of eleven records. Fifty blocks
    // give 49 records, which hold four full strides.
    EXPECT_EQ(count, 4);

    ContentSegment segment;
    // A recognisable fill pattern shows whether a refused index writes to the caller's segment.
    std::memset(&segment, 0xAB, sizeof segment);
    EXPECT_FALSE(list->GetAt(count, &segment));
    EXPECT_FALSE(list->GetAt(-1, &segment));
    EXPECT_EQ(segment.start, static_cast<int64_t>(0xABABABABABABABABull));
    ASSERT_TRUE(list->GetAt(0, &segment));
    EXPECT_EQ(segment.value, 0.25f);

    void* other = nullptr;
    EXPECT_EQ(list->QueryInterface(VornCom::IID_IUnknown, &other), VornCom::kENotImpl);
    // With the seek failing, this analysis leaves the finder with an empty raw list, while the
    // content list handed out earlier keeps its count.
    audio.failSeek = true;
    Analyze(0, 10 * kSecond);  // a later scan does not change the list
    EXPECT_EQ(list->GetCount(), count);
    // A count of two after AddRef shows that GetContent handed over exactly one reference, which
    // the caller has to release.
    EXPECT_EQ(list->AddRef(), 2u);
    EXPECT_EQ(list->Release(), 1u);
    finder->AddRef();
    // The finder is back at one while the content list is still held, so the list keeps no
    // reference to the finder.
    EXPECT_EQ(finder->Release(), 1u);
    EXPECT_EQ(list->Release(), 0u);
}

TEST_F(ContentFinderTest, ChangingTheFrameworkAfterAScanRefusesTheOldRecords) {
    finder->SetFramework(FrameworkAudio);
    Silence(3.0);
    EXPECT_EQ(Analyze(0, 3 * kSecond), "ok");
    // SetFramework keeps the audio records, so the mismatch only surfaces in GetContent, which
    // fails and leaves the out pointer null.
    finder->SetFramework(FrameworkVideo);
    IVornContentList* list = nullptr;
    EXPECT_EQ(Describe(finder->GetContent(0.5, 1, &list)), "1 CVornContentFinder::FindVideoSegments: invalid lists");
    EXPECT_EQ(list, nullptr);
}

TEST_F(ContentFinderTest, QueryInterfaceIsNotImplemented) {
    void* out = nullptr;
    EXPECT_EQ(finder->QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENotImpl);
    EXPECT_EQ(finder->QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kENotImpl);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace VornTest
