// The content finder driven as a host drives it: the shared library loaded
// at run time, objects made by CreateObject, used through the public
// interfaces only.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/ComponentLibrary.h"
#include "tests/support/FakeSource.h"
#include "tests/support/TempDir.h"
#include "VornComponent.h"

namespace VornTest {
namespace {

// Times cross the interface in units of 100 ns, so 10000000 of them make one second; dividing a
// segment's start or end by this gives seconds.
constexpr int64_t kSecond = 10000000;
constexpr uint32_t kRate = 16000;

// One segment as a test expects it: start and end in seconds, not in interface units, and the
// rating that is compared exactly.
struct Expected {
    double start;
    double end;
    float rating;
};

// Twelve minutes of programme (noise whose loudness changes every second)
// with 0.6-s pauses of faint noise starting at these seconds.
const double kPauses[] = {30.0, 130.0, 330.0, 360.0, 460.0};
constexpr double kLength = 720.0;

// Lays the recording down in time order with t as the write position in seconds. Each piece takes
// a new seed. Up to the pause at 130 s the loop runs from 30.6 to 129.6 in whole seconds, the
// filler adds the last 0.4 s, and the pause moves t to 130.6.
void BuildRecording(FakeSource& source) {
    PcmBuilder pcm(2, kRate);
    double t = 0.0;
    uint32_t seed = 1;
    for (double pause : kPauses) {
        for (; t + 1.0 <= pause; t += 1.0) pcm.Noise(1.0, 4000.0 + 3000.0 * std::sin(t * 0.9), seed++);
        // Fills the part of a second left before the pause, so the pause starts exactly where
        // kPauses says; before the first pause nothing is left and the length is 0.
        pcm.Noise(pause - t, 5000.0, seed++);
        pcm.Noise(0.6, 40.0, seed++);
        t = pause + 0.6;
    }
    // The last piece is cut short to end at kLength: from 460.6 s the whole seconds reach 719.6,
    // and 0.4 s remain.
    for (; t < kLength; t += 1.0) pcm.Noise(std::min(1.0, kLength - t), 4000.0 + 3000.0 * std::sin(t * 0.9), seed++);
    source.SetAudioFormat(2, kRate);
    pcm.AddTo(source, 4410);
}

// Cuts fall inside the pauses (or at the last record), ratings are exact.
void ExpectSegments(const std::vector<ContentSegment>& actual, const std::vector<Expected>& expected) {
    // Stops only this helper, not the calling test, and keeps the loop below from indexing past
    // the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // An expected cut lies in the middle of its pause, 0.3 s after the start. The tolerance
        // lets 30.3 match anything from 29.6 to 31.0.
        EXPECT_NEAR(static_cast<double>(actual[i].start) / kSecond, expected[i].start, 0.7);
        EXPECT_NEAR(static_cast<double>(actual[i].end) / kSecond, expected[i].end, 0.7);
        // Exact comparison works because 0.25, 0.5 and 1.0 have exact float values.
        EXPECT_EQ(actual[i].value, expected[i].rating);
    }
}

// The library is a member and is unloaded when the fixture is destroyed, so a test must release
// its objects before its body ends.
class FinderHost : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the factory
    // without checking it again.
    void SetUp() override { ASSERT_NE(library.Factory(), nullptr) << "component library not loadable"; }

    ComponentLibrary library;
};

TEST_F(FinderHost, FindsProgrammeBetweenPausesInEveryMode) {
    IVornContentFinder* finder = library.Create<IVornContentFinder>(CLSID_VornContentFinder);
    ASSERT_NE(finder, nullptr);
    FakeSource audio;
    BuildRecording(audio);
    FakeSource video;
    RecordingProgress progress;

    EXPECT_EQ(Describe(finder->SetFramework(FrameworkAudio)), "ok");
    // The end time is 7200000000 units, too large for 32 bits. The video source stays empty, as
    // the audio framework is chosen.
    EXPECT_EQ(Describe(finder->AnalyzeContent(&video, &audio, 0, static_cast<int64_t>(kLength * kSecond), 0,
                                              &progress)),
              "ok");
    EXPECT_EQ(audio.samplesReleased, audio.samplesHandedOut);
    EXPECT_EQ(audio.stopCalls, 1);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_GT(progress.reports.back().position, 990);

    // 0-30 s: 0.25; 30-130: 0.5; 130-330: 1.0; 330-360: 0.25; 360-460: 0.5; 460-720: 1.0.
    ExpectSegments(Segments(finder, 0), {{0.15, 30.3, 0.25f},
                                         {30.3, 130.3, 0.5f},
                                         {130.3, 330.3, 1.0f},
                                         {330.3, 360.3, 0.25f},
                                         {360.3, 460.3, 0.5f},
                                         {460.3, 720.0, 1.0f}});
    // Mode 1 differs from mode 0 only in the two 100 s segments, which drop from 0.5 to 0.25.
    ExpectSegments(Segments(finder, 1), {{0.15, 30.3, 0.25f},
                                         {30.3, 130.3, 0.25f},
                                         {130.3, 330.3, 1.0f},
                                         {330.3, 360.3, 0.25f},
                                         {360.3, 460.3, 0.25f},
                                         {460.3, 720.0, 1.0f}});
    // Mode 2 joins neighbours that mode 1 rates alike: 0.15 to 30.3 and 30.3 to 130.3, both 0.25,
    // become one segment up to 130.3.
    const std::vector<Expected> merged = {
        {0.15, 130.3, 0.25f}, {130.3, 330.3, 1.0f}, {330.3, 460.3, 0.25f}, {460.3, 720.0, 1.0f}};
    ExpectSegments(Segments(finder, 2), merged);

    // A second finder restored from the state file gives the same segments.
    TempDir dir;
    const auto path = dir.Wide("finder.state");
    EXPECT_EQ(Describe(finder->SaveState(path.c_str())), "ok");
    EXPECT_EQ(static_cast<int64_t>(ReadBytes(dir.Path("finder.state")).size()), finder->GetStateSize());

    IVornContentFinder* restored = library.Create<IVornContentFinder>(CLSID_VornContentFinder);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Describe(restored->SetFramework(FrameworkAudio)), "ok");
    EXPECT_EQ(Describe(restored->LoadState(path.c_str())), "ok");
    EXPECT_EQ(restored->GetStateSize(), finder->GetStateSize());
    // No tolerance here: the restored finder must reproduce times and ratings exactly in each of
    // the three modes.
    for (int32_t mode = 0; mode <= 2; ++mode) {
        const auto original = Segments(finder, mode);
        const auto again = Segments(restored, mode);
        ASSERT_EQ(again.size(), original.size());
        for (size_t i = 0; i < original.size(); ++i) {
            EXPECT_EQ(again[i].start, original[i].start);
            EXPECT_EQ(again[i].end, original[i].end);
            EXPECT_EQ(again[i].value, original[i].value);
        }
    }
    EXPECT_EQ(restored->Release(), 0u);
    EXPECT_EQ(finder->Release(), 0u);
}

TEST_F(FinderHost, FactoryRefusesWhatItDoesNotKnow) {
    VornCreateObjectFn create = library.Factory();
    // A marker that is never dereferenced; it shows whether the factory wrote to the output
    // pointer.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(create(nullptr, &object), VornCom::kEInvalidArg);
    EXPECT_EQ(object, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(create(&CLSID_VornContentFinder, nullptr), VornCom::kEInvalidArg);

    VornCom::CLSID almost = CLSID_VornContentFinder;
    // Flips one bit in the last byte, so a factory that compared only the front of the identifier
    // would be caught.
    almost.data4[7] ^= 1;
    EXPECT_EQ(create(&almost, &object), VornCom::kENoInterface);
    // An unknown class clears the output, while the null class identifier above left the marker in
    // place.
    EXPECT_EQ(object, nullptr);

    ASSERT_EQ(create(&CLSID_VornContentFinder, &object), VornCom::kSOk);
    auto* finder = static_cast<IVornContentFinder*>(object);
    void* other = nullptr;
    EXPECT_EQ(finder->QueryInterface(VornCom::IID_IUnknown, &other), VornCom::kENotImpl);
    EXPECT_EQ(other, nullptr);
    // The factory hands the object over with a count of 1, so AddRef gives 2 and the second
    // Release destroys it.
    EXPECT_EQ(finder->AddRef(), 2u);
    EXPECT_EQ(finder->Release(), 1u);
    EXPECT_EQ(finder->Release(), 0u);
}

}  // namespace
}  // namespace VornTest
