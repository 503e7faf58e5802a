/*
 * Exercises saving, loading and text output of the finder's raw records through real files in a
 * temporary folder. State files are built by hand as a 4-byte record size followed by the raw
 * records, loaded into a finder, and then read back through its size, its saved bytes or its text.
 * A framework has to be set before loading, since it decides which record size is accepted: 40 for
 * the audio frameworks, 24 for video. Loading also scores the records, so saved scores can differ
 * from those in the input file.
 */
#include <gtest/gtest.h>

#include "tests/support/AllocationFailure.h"
#include "tests/support/Capture.h"
#include "finder/ContentFinder.h"
#include "tests/support/FakeSource.h"
#include "tests/support/FinderTestSupport.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

// Builds the bytes of a state file. The record size in the header is written as given and not
// derived from the records, so a header-only video file can be made too. The extra bytes imitate a
// truncated last record: two records and 17 extra bytes make 4 + 80 + 17 = 101.
std::vector<uint8_t> StateFile(int32_t recordSize, const std::vector<RawAudioRecord>& records, size_t extraBytes = 0) {
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &recordSize, 4);
    for (const auto& record : records) {
        const auto* p = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof record);
    }
    bytes.insert(bytes.end(), extraBytes, 0x5A);
    return bytes;
}

// Each test starts with a finder that has neither framework nor records. The helpers take names
// relative to the temporary folder and return the result as text, "ok" on success.
class FinderStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        finder = new CVornContentFinder();
        finder->AddRef();
    }
    void TearDown() override { finder->Release(); }

    std::string Load(const std::string& name) { return Describe(finder->LoadState(dir.Wide(name).c_str())); }
    std::string Save(const std::string& name) { return Describe(finder->SaveState(dir.Wide(name).c_str())); }
    std::string Write(const std::string& name) { return Describe(finder->WriteState(dir.Wide(name).c_str())); }

    CVornContentFinder* finder = nullptr;
    TempDir dir;
};

TEST_F(FinderStateTest, SavesTheRecordSizeThenEveryRecord) {
    const std::vector<RawAudioRecord> records = {AudioRecord(1, 0.5), AudioRecord(2, 0.25), AudioRecord(3, 0.125)};
    WriteBytes(dir.Path("in"), StateFile(40, records));
    finder->SetFramework(FrameworkAudio);
    ASSERT_EQ(Load("in"), "ok");
    ASSERT_EQ(Save("out"), "ok");
    const auto bytes = ReadBytes(dir.Path("out"));
    // Three records make 4 + 3 * 40 = 124 bytes, the same number GetStateSize reports.
    ASSERT_EQ(bytes.size(), 124u);
    EXPECT_EQ(finder->GetStateSize(), 124);
    // The header is the record size in little-endian order.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{40, 0, 0, 0}));
    // Times and levels as loaded; the scores are those of the scoring after the load.
    RawAudioRecord second;
    // Skips the header and the first record.
    std::memcpy(&second, bytes.data() + 4 + 40, sizeof second);
    EXPECT_EQ(second.time, 2);
    EXPECT_EQ(second.level, 0.25);
}

TEST_F(FinderStateTest, LoadIgnoresATrailingPartialRecord) {
    WriteBytes(dir.Path("in"), StateFile(40, {AudioRecord(1, 1), AudioRecord(2, 2)}, 17));
    finder->SetFramework(FrameworkAudioVideo);
    EXPECT_EQ(Load("in"), "ok");
    // Only whole records count: the 17 bytes left after two records are fewer than 40 and are
    // dropped without an error, leaving 4 + 80.
    EXPECT_EQ(finder->GetStateSize(), 84);
}

TEST_F(FinderStateTest, LoadFailuresLeaveAnEmptyRawList) {
    WriteBytes(dir.Path("audio"), StateFile(40, {AudioRecord(1, 1), AudioRecord(2, 2), AudioRecord(3, 3)}));
    WriteBytes(dir.Path("empty"), {});
    WriteBytes(dir.Path("short"), {40, 0});
    // The four cases share one error and differ only in the trace: a record size that does not fit
    // the framework, a header of no bytes, a header cut off after two, and a file that does not
    // exist, which leaves no trace.
    const struct {
        const char* file;
        int32_t framework;
        const char* trace;
    } cases[] = {
        {"audio", FrameworkVideo, "invalid data size \n"},
        {"empty", FrameworkAudio, "cannot read dhunk size \n"},
        {"short", FrameworkAudio, "cannot read dhunk size \n"},
        {"missing", FrameworkAudio, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        finder->SetFramework(c.framework);
        // Created anew in each round, so the text compared below belongs to this load alone.
        TraceCapture trace;
        EXPECT_EQ(Load(c.file), "6 CVornContentFinder::LoadState: cannot load content list");
        EXPECT_EQ(trace.Text(), c.trace);
        // Four bytes, not zero: a failed load still leaves a list in place, only without records.
        EXPECT_EQ(finder->GetStateSize(), 4);
    }
    // The empty list of the video framework has no frames to cut.
    finder->SetFramework(FrameworkVideo);
    TraceCapture trace;
    Load("audio");
    IVornContentList* list = nullptr;
    EXPECT_EQ(Describe(finder->GetContent(0.5, 1, &list)), "1 CVornContentFinder::FindVideoSegments: invalid frame list");
}

TEST_F(FinderStateTest, RecordBufferThatCannotBeAllocatedFailsTheLoad) {
    WriteBytes(dir.Path("in"), StateFile(40, {AudioRecord(1, 1), AudioRecord(2, 2)}));
    finder->SetFramework(FrameworkAudio);
    TraceCapture trace;
    // Only the record buffer has this size; the list object itself must not.
    ASSERT_NE(sizeof(CVornList), 40u);
    // Audio records are 40 bytes, so this hits the buffer for reading one record while the list
    // object can still be created. That is why an empty list remains afterwards.
    ScopedNothrowFailure failure(40);
    EXPECT_EQ(Load("in"), "6 CVornContentFinder::LoadState: cannot load content list");
    EXPECT_EQ(trace.Text(), "cannot allocate buffer \n");
    EXPECT_EQ(finder->GetStateSize(), 4);
}

TEST_F(FinderStateTest, HeaderOnlyFileLoadsAnEmptyList) {
    // 24 is the record size the video framework expects. A file that ends right after its header
    // is valid and simply holds no records.
    WriteBytes(dir.Path("in"), StateFile(24, {}));
    finder->SetFramework(FrameworkVideo);
    EXPECT_EQ(Load("in"), "ok");
    EXPECT_EQ(finder->GetStateSize(), 4);
}

TEST_F(FinderStateTest, LoadsALargeFileRecordByRecord) {
    std::vector<RawAudioRecord> records;
    // Every fiftieth record is quiet at level 0.5, 2000 in total; the others run from 3 to 9, so
    // the scoring after the load has both kinds to work on.
    for (int i = 0; i < 100000; ++i) records.push_back(AudioRecord(i * 1000000LL, (i % 50) ? 3.0 + (i % 7) : 0.5));
    // 39 trailing bytes are one short of another record, the longest remainder that still has to
    // be ignored.
    WriteBytes(dir.Path("big"), StateFile(40, records, 39));
    finder->SetFramework(FrameworkAudio);
    EXPECT_EQ(Load("big"), "ok");
    EXPECT_EQ(finder->GetStateSize(), 4 + 40 * 100000);
}

// Each call is made with several things wrong at once, so the message shows which check runs
// first. A null name comes before a missing framework, and the file itself is touched last.
TEST_F(FinderStateTest, ChecksComeInTheirOrder) {
    EXPECT_EQ(Describe(finder->SaveState(nullptr)), "1 CVornContentFinder::SaveState: null pointer argument");
    EXPECT_EQ(Save("x"), "2 CVornContentFinder::SaveState: invalid context");
    EXPECT_EQ(Describe(finder->LoadState(nullptr)), "1 CVornContentFinder::LoadState: null pointer argument");
    EXPECT_EQ(Load("x"), "2 CVornContentFinder::LoadState: invalid context");
    EXPECT_EQ(Describe(finder->WriteState(nullptr)), "1 CVornContentFinder::WriteState: null pointer argument");
    // WriteState looks for the raw list before the framework, so it reports "not initialized"
    // where SaveState reports the context.
    EXPECT_EQ(Write("x"), "2 CVornContentFinder::WriteState: not initialized");

    finder->SetFramework(FrameworkAudio);
    EXPECT_EQ(Save("x"), "2 CVornContentFinder::SaveState: no content found to be saved");
    EXPECT_EQ(Write("x"), "2 CVornContentFinder::WriteState: not initialized");

    WriteBytes(dir.Path("in"), StateFile(40, {AudioRecord(1, 1), AudioRecord(2, 2)}));
    EXPECT_EQ(Load("in"), "ok");
    // Clears the framework but keeps the loaded records, the one state in which WriteState gets
    // past its list check and reports the context.
    EXPECT_EQ(Describe(finder->SetFramework(0)), "1 CVornContentFinder::SetFramework: invalid framework");
    EXPECT_EQ(Write("x"), "2 CVornContentFinder::WriteState: invalid context");
    finder->SetFramework(FrameworkAudio);
    // The records survived the framework change, so both calls now get as far as the file and fail
    // there, each with its own error code.
    EXPECT_EQ(Save("no-such-folder/x"), "14 CVornContentFinder::SaveState: cannot write data to file");
    EXPECT_EQ(Write("no-such-folder/x"), "1 CVornContentFinder::WriteState: cannot open output file");
}

TEST_F(FinderStateTest, WritesOneTextLinePerAudioRecord) {
    WriteBytes(dir.Path("in"), StateFile(40, {AudioRecord(125000000, 0.25), AudioRecord(130000000, 2.5, 0, 0.75f)}));
    finder->SetFramework(FrameworkAudioVideo);
    ASSERT_EQ(Load("in"), "ok");
    ASSERT_EQ(Write("state.txt"), "ok");
    // Scored as audio-video (a video value is present): the quiet record with
    // a new framing scores 0; the loud one of the same framing about 0.988.
    EXPECT_EQ(ReadText(dir.Path("state.txt")),
              "12.500 0.250 0.000 0.000 0.000 \n"
              "13.000 2.500 0.750 0.000 0.988 \n");

    // The video framework writes an empty file.
    WriteBytes(dir.Path("video"), StateFile(24, {}));
    finder->SetFramework(FrameworkVideo);
    ASSERT_EQ(Load("video"), "ok");
    ASSERT_EQ(Write("video.txt"), "ok");
    EXPECT_EQ(ReadText(dir.Path("video.txt")), "");
}

}  // namespace
}  // namespace VornTest
