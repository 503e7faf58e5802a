// The finder's files are the same bytes on every platform: a state file and a
// text state of one short, synthesized recording are compared with checked-in
// copies, and state files round-trip under names outside ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FakeSource.h"
#include "tests/support/TempDir.h"
#include "VornComponent.h"

namespace VornTest {
namespace {

constexpr int64_t kSecond = 10000000;

std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::u8path(std::string(VORN_TEST_DATA_DIR) + "/finder/data/" + name);
}

// Four seconds, stereo at 8 kHz: programme-like noise, a faint half second,
// louder noise. Integer arithmetic only, so the PCM is the same everywhere.
void BuildRecording(FakeSource& source) {
    PcmBuilder pcm(2, 8000);
    pcm.Noise(1.5, 3000.0, 7).Noise(0.5, 30.0, 8).Noise(2.0, 8000.0, 9);
    source.SetAudioFormat(2, 8000);
    pcm.AddTo(source, 1000);
}

class FinderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateObject(&CLSID_VornContentFinder, reinterpret_cast<void**>(&finder)), VornCom::kSOk);
        ASSERT_EQ(Describe(finder->SetFramework(FrameworkAudio)), "ok");
    }
    void TearDown() override {
        if (finder) {
            EXPECT_EQ(finder->Release(), 0u);
        }
    }

    void Analyze() {
        FakeSource audio;
        FakeSource video;
        BuildRecording(audio);
        ASSERT_EQ(Describe(finder->AnalyzeContent(&video, &audio, 0, 4 * kSecond, 0, nullptr)), "ok");
    }

    IVornContentFinder* finder = nullptr;
    TempDir dir;
};

TEST_F(FinderFiles, StateAndTextMatchCheckedInBytes) {
    Analyze();
    ASSERT_EQ(Describe(finder->SaveState(dir.Wide("scan.state").c_str())), "ok");
    ASSERT_EQ(Describe(finder->WriteState(dir.Wide("scan.txt").c_str())), "ok");

    const std::vector<uint8_t> expectedState = ReadBytes(Fixture("audio-scan.state"));
    ASSERT_EQ(expectedState.size(), 4u + 39u * 40u) << "fixture missing or damaged";
    EXPECT_EQ(ReadBytes(dir.Path("scan.state")), expectedState);
    // Compared as text so that a difference shows as a diff.
    EXPECT_EQ(ReadText(dir.Path("scan.txt")), ReadText(Fixture("audio-scan.txt")));
}

TEST_F(FinderFiles, CheckedInStateLoadsAndSavesUnchanged) {
    const auto fixture = Fixture("audio-scan.state");
    const auto fixtureWide = fixture.u16string();
    const std::basic_string<VornChar> path(fixtureWide.begin(), fixtureWide.end());
    ASSERT_EQ(Describe(finder->LoadState(path.c_str())), "ok");
    EXPECT_EQ(finder->GetStateSize(), 4 + 39 * 40);
    ASSERT_EQ(Describe(finder->SaveState(dir.Wide("again.state").c_str())), "ok");
    EXPECT_EQ(ReadBytes(dir.Path("again.state")), ReadBytes(fixture));
    ASSERT_EQ(Describe(finder->WriteState(dir.Wide("again.txt").c_str())), "ok");
    EXPECT_EQ(ReadText(dir.Path("again.txt")), ReadText(Fixture("audio-scan.txt")));
}

// Latin letters with diacritics, CJK, and a character outside the BMP (a
// surrogate pair in UTF-16).
const char* const kNonAsciiName = "Zust\xC3\xA4nde-\xE6\x97\xA5\xE6\x9C\xAC-\xF0\x9F\x8E\xB5.state";

TEST_F(FinderFiles, StateRoundTripsUnderNonAsciiName) {
    Analyze();
    ASSERT_EQ(Describe(finder->SaveState(dir.Wide(kNonAsciiName).c_str())), "ok");

    // The file carries exactly that name on disk.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
        names.push_back(entry.path().filename().u8string());
    }
    EXPECT_EQ(names, std::vector<std::string>{kNonAsciiName});

    IVornContentFinder* restored = nullptr;
    ASSERT_EQ(CreateObject(&CLSID_VornContentFinder, reinterpret_cast<void**>(&restored)), VornCom::kSOk);
    EXPECT_EQ(Describe(restored->SetFramework(FrameworkAudio)), "ok");
    EXPECT_EQ(Describe(restored->LoadState(dir.Wide(kNonAsciiName).c_str())), "ok");
    EXPECT_EQ(restored->GetStateSize(), finder->GetStateSize());
    EXPECT_EQ(Describe(restored->WriteState(dir.Wide("restored.txt").c_str())), "ok");
    EXPECT_EQ(Describe(finder->WriteState(dir.Wide("original.txt").c_str())), "ok");
    EXPECT_EQ(ReadText(dir.Path("restored.txt")), ReadText(dir.Path("original.txt")));
    EXPECT_EQ(restored->Release(), 0u);
}

}  // namespace
}  // namespace VornTest
