// The content analyzer driven as a host drives it: the shared library
// loaded at run time, the analyzer made by CreateObject, a synthetic
// broadcast pushed picture by picture and buffer by buffer, the detectors
// obtained through QueryInterface, and the analysis saved and loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/support/AnalyzerFeed.h"
#include "tests/support/ComponentLibrary.h"
#include "tests/support/SegmentReader.h"
#include "tests/support/TempDir.h"
#include "VornComponent.h"

namespace VornTest {
namespace {

constexpr int64_t kSecond = 10000000;
constexpr int32_t kWidth = 176;
constexpr int32_t kHeight = 144;
constexpr uint32_t kRate = 16000;
constexpr int kShotFrames = 250;  // 10 s
constexpr int kPauseFrames = 38;  // 1.52 s of black and silence
constexpr int kSpotFrames = 750;  // 30 s

// The length is passed explicitly because an identifier may contain zero bytes, which would end a
// C string early. As strings the identifiers can be put in a set and compared with byte literals.
std::string Bytes(const VornCom::GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }

TEST(AnalyzerIdentifiers, DistinctAndFixed) {
    const std::set<std::string> ids = {Bytes(CLSID_VornContentFinder), Bytes(CLSID_VornContentAnalyzer),
                                       Bytes(CLSID_VornBeatDetector),  Bytes(VornCom::IID_IUnknown),
                                       Bytes(IID_ISegmentDetector),    Bytes(IID_IBlackSceneDetector),
                                       Bytes(IID_ISceneDetector),      Bytes(IID_IContentDetector)};
    // A set drops duplicates, so two equal identifiers would make it smaller than eight.
    // IID_IVornContentAnalyzer is left out because it equals the class identifier, as the next
    // check demands.
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(Bytes(IID_IVornContentAnalyzer), Bytes(CLSID_VornContentAnalyzer));
    EXPECT_EQ(Bytes(IID_ISegmentDetector),
              std::string("\xF0\xF3\x7A\x52\x72\x34\xB7\x45\x8B\x8E\x47\x78\x9D\xBD\xD5\x8C", 16));
    EXPECT_EQ(Bytes(IID_IBlackSceneDetector),
              std::string("\xBE\x6B\xF6\x8C\xD5\x93\xAD\x41\xBA\x44\x0B\xB0\xC7\xB3\x14\xEE", 16));
    EXPECT_EQ(Bytes(IID_ISceneDetector),
              std::string("\xA3\x43\x8E\xB3\x99\x96\x2F\x41\xA7\xE2\x60\xE4\x64\x8F\x6D\xAD", 16));
    EXPECT_EQ(Bytes(IID_IContentDetector),
              std::string("\xC3\x58\x44\x8A\xAB\x9D\x6E\x4A\x8A\x27\xEC\xF3\xE3\xC3\x38\xD3", 16));
}

// 150 s of programme (letterboxed, a logo, two shots taking turns every
// 10 s), an advertising block of two full-frame spots of 30 s without the
// logo, black and silent pauses of 1.52 s around and between the spots, and
// 150 s of the same programme again.
AnalyzerFeed Broadcast() {
    AnalyzerFeed feed(kWidth, kHeight, 1, kRate);
    YV12Picture shotA(kWidth, kHeight, 110);
    shotA.Letterbox(12).Logo(Corner::TopRight, 24);
    YV12Picture shotB(kWidth, kHeight, 170);
    shotB.Letterbox(12).Logo(Corner::TopRight, 24);
    const YV12Picture black(kWidth, kHeight, kBlack);
    const YV12Picture spot1(kWidth, kHeight, 220);
    YV12Picture spot2(kWidth, kHeight, 60);
    spot2.Rectangle(40, 40, 60, 90, 150);
    // The seed goes up with every stretch of noise, so no two stretches use the same one, yet each
    // run builds the same broadcast.
    uint32_t seed = 1;
    // Picture and sound advance by the same time in each step, 250 / 25 = 10 s, so the two streams
    // stay aligned. With 15 shots a part begins and ends with shot A, and the noise level cycles
    // through 7000, 8000 and 9000.
    auto programme = [&]() {
        for (int shot = 0; shot < 15; ++shot) {
            feed.Shot(shot % 2 ? shotB : shotA, kShotFrames);
            feed.Audio().Noise(kShotFrames / 25.0, 7000 + 1000 * (shot % 3), seed++);
        }
    };
    auto pause = [&]() {
        feed.Shot(black, kPauseFrames);
        feed.Audio().Silence(kPauseFrames / 25.0);
    };
    // The frames add up to 3750 + 38 + 750 + 38 + 750 + 38 + 3750 = 9114, or 364.56 s. The
    // expected bounds in the tests are derived from this order, so a change here has to be carried
    // over there.
    programme();
    pause();
    feed.Shot(spot1, kSpotFrames);
    feed.Audio().Noise(kSpotFrames / 25.0, 12000, seed++);
    pause();
    feed.Shot(spot2, kSpotFrames);
    feed.Audio().Noise(kSpotFrames / 25.0, 10000, seed++);
    pause();
    programme();
    return feed;
}

double Seconds(int frames) { return frames / 25.0; }

class AnalyzerHost : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the library
    // without checking it again.
    void SetUp() override { ASSERT_NE(library.Factory(), nullptr) << "component library not loadable"; }

    // The caller owns the returned reference and has to release it. The pointer may be null, which
    // the tests check before going on.
    IVornContentAnalyzer* NewAnalyzer() {
        IVornContentAnalyzer* analyzer = library.Create<IVornContentAnalyzer>(CLSID_VornContentAnalyzer);
        if (analyzer) {
            EXPECT_EQ(analyzer->Initialize(), VornCom::kSOk);
        }
        return analyzer;
    }

    // Segments of a fresh detector; the detector is released before returning.
    std::vector<DetectedSegment> Run(IVornContentAnalyzer* analyzer, const VornCom::IID& iid, uint32_t flags) {
        // Whatever detector identifier is asked for, the result is used through ISegmentDetector,
        // so that interface has to be what each of them returns.
        ISegmentDetector* detector = nullptr;
        EXPECT_EQ(analyzer->QueryInterface(iid, reinterpret_cast<void**>(&detector)), VornCom::kSOk);
        std::vector<DetectedSegment> segments;
        if (!detector) return segments;
        EXPECT_EQ(detector->Detect(detector->GetDefaultParameter(), flags), VornCom::kSOk);
        // The segments are read while the detector still lives.
        segments = ReadSegments(detector);
        // A count of 0 while the analyzer is still in use shows that a detector counts its own
        // references and is not another view of the analyzer.
        EXPECT_EQ(detector->Release(), 0u);
        return segments;
    }

    ComponentLibrary library;
    TempDir dir;
};

constexpr uint32_t kContentFlags = kContentCheckLogo | kContentCheckBoundingBox | kContentAddCommercialRating;

TEST_F(AnalyzerHost, FindsBlackScenesReturningShotsAndTheAdvertisingBlock) {
    IVornContentAnalyzer* analyzer = NewAnalyzer();
    ASSERT_NE(analyzer, nullptr);
    const AnalyzerFeed feed = Broadcast();
    ASSERT_EQ(feed.Run(analyzer), VornCom::kSOk);

    // The three pauses, to the picture.
    const int pauseStarts[] = {15 * kShotFrames, 15 * kShotFrames + kPauseFrames + kSpotFrames,
                               15 * kShotFrames + 2 * (kPauseFrames + kSpotFrames)};
    const std::vector<DetectedSegment> black = Run(analyzer, IID_IBlackSceneDetector, 0);
    ASSERT_EQ(black.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The ll suffix makes the product 64 bits wide. The last stop, 5364 * 400000 =
        // 2,145,600,000, is already just below 2^31, so a slightly longer broadcast would overflow
        // an int.
        EXPECT_EQ(black[i].start, pauseStarts[i] * 400000ll);
        EXPECT_EQ(black[i].stop, (pauseStarts[i] + kPauseFrames) * 400000ll);
        EXPECT_EQ(black[i].value, 16.0);
    }

    // Shots A and B share their identifiers within the programme; the black
    // pauses return as one scene; the second programme part, after more
    // than four newer scenes, gets new identifiers.
    std::vector<double> expected;
    // The programme gives 0, 1, 0 and so on up to 0. In the block that follows, 2 is the black
    // pause, 3 the first spot and 4 the second; the second programme part alternates between 5 and
    // 6. That makes 15 + 5 + 15 = 35 scenes.
    for (int shot = 0; shot < 15; ++shot) expected.push_back(shot % 2);
    expected.insert(expected.end(), {2, 3, 2, 4, 2});
    for (int shot = 0; shot < 15; ++shot) expected.push_back(5 + shot % 2);
    const std::vector<DetectedSegment> scenes = Run(analyzer, IID_ISceneDetector, 0);
    std::vector<double> identifiers;
    for (const DetectedSegment& scene : scenes) identifiers.push_back(scene.value);
    EXPECT_EQ(identifiers, expected);
    // The sizes have to agree before scenes[1] and scenes[15] are read; the expectation above
    // would not stop the test.
    ASSERT_EQ(scenes.size(), expected.size());
    EXPECT_EQ(scenes[1].start, kShotFrames * 400000ll);
    EXPECT_EQ(scenes[15].start, pauseStarts[0] * 400000ll);
    // Combining turns the 15 alternating shots of a programme part into one segment, which leaves
    // two parts, three pauses and two spots.
    EXPECT_EQ(Run(analyzer, IID_ISceneDetector, kSceneCombineSegments).size(), 7u);

    // Programme parts rated long, spots and pauses short; cuts in the pauses.
    const std::vector<DetectedSegment> content = Run(analyzer, IID_IContentDetector, kContentFlags);
    // The bounds follow one another without gaps: each stop is the next start, and the last one is
    // the end of the feed at 9114 / 25 = 364.56 s.
    const double bounds[][2] = {
        {0, Seconds(pauseStarts[0])},
        {Seconds(pauseStarts[0]), Seconds(pauseStarts[0] + kPauseFrames)},
        {Seconds(pauseStarts[0] + kPauseFrames), Seconds(pauseStarts[1])},
        {Seconds(pauseStarts[1]), Seconds(pauseStarts[1] + kPauseFrames)},
        {Seconds(pauseStarts[1] + kPauseFrames), Seconds(pauseStarts[2])},
        {Seconds(pauseStarts[2]), Seconds(pauseStarts[2] + kPauseFrames)},
        {Seconds(pauseStarts[2] + kPauseFrames), Seconds(feed.FrameCount())},
    };
    const double ratings[] = {0.75, 0.25, 0.25, 0.25, 0.25, 0.25, 0.75};
    ASSERT_EQ(content.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // These bounds may be off by 0.1 s, or two and a half pictures, whereas the black scenes
        // above have to match exactly.
        EXPECT_NEAR(static_cast<double>(content[i].start) / kSecond, bounds[i][0], 0.1);
        EXPECT_NEAR(static_cast<double>(content[i].stop) / kSecond, bounds[i][1], 0.1);
        EXPECT_EQ(content[i].value, ratings[i]);
    }
    // A count of 0 shows that none of the detectors used above still holds the analyzer.
    EXPECT_EQ(analyzer->Release(), 0u);
}

TEST_F(AnalyzerHost, ASavedAnalysisLoadsIntoANewAnalyzer) {
    IVornContentAnalyzer* analyzer = NewAnalyzer();
    ASSERT_NE(analyzer, nullptr);
    const AnalyzerFeed feed = Broadcast();
    const std::vector<uint8_t> video = feed.VideoFormatBytes();
    const VornCom::WAVEFORMATEX audio = feed.AudioFormat();
    analyzer->SetVideoFormat(reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(video.data()));
    analyzer->SetAudioFormat(&audio);
    // This state is saved before any picture or sound is pushed, so it holds the formats and no
    // analysis: 136 + 42 = 178 bytes. EverySlotSitsWhereTheInterfaceSaysIt uses this size as the
    // floor for a state with results.
    ASSERT_EQ(analyzer->SaveState(dir.Wide("formats.state").c_str()), VornCom::kSOk);
    EXPECT_EQ(ReadBytes(dir.Path("formats.state")).size(), 136u + 42u);

    ASSERT_EQ(feed.Run(analyzer), VornCom::kSOk);
    ASSERT_EQ(analyzer->SaveState(dir.Wide("broadcast.state").c_str()), VornCom::kSOk);
    // The first analyzer stays alive beside the loaded one, so that both can be asked the same
    // questions below.
    IVornContentAnalyzer* loaded = NewAnalyzer();
    ASSERT_NE(loaded, nullptr);
    // A new analyzer wants both streams. Loading a finished analysis is what turns both answers to
    // false.
    EXPECT_TRUE(loaded->NeedsAudio());
    EXPECT_TRUE(loaded->NeedsVideo());
    ASSERT_EQ(loaded->LoadState(dir.Wide("broadcast.state").c_str()), VornCom::kSOk);
    EXPECT_FALSE(loaded->NeedsAudio());
    EXPECT_FALSE(loaded->NeedsVideo());

    // The two arrays run in parallel: flags[d] belongs to detectors[d].
    const VornCom::IID* detectors[] = {&IID_IBlackSceneDetector, &IID_ISceneDetector, &IID_IContentDetector};
    const uint32_t flags[] = {0, kSceneCombineSegments, kContentFlags};
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d);
        const std::vector<DetectedSegment> expected = Run(analyzer, *detectors[d], flags[d]);
        const std::vector<DetectedSegment> actual = Run(loaded, *detectors[d], flags[d]);
        // Without this check two empty results would count as equal and the comparison would prove
        // nothing.
        EXPECT_FALSE(expected.empty());
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            // Times and values are compared exactly, so saving and loading must not round anything
            // that the detectors build on.
            EXPECT_EQ(actual[i].start, expected[i].start);
            EXPECT_EQ(actual[i].stop, expected[i].stop);
            EXPECT_EQ(actual[i].value, expected[i].value);
        }
    }
    EXPECT_EQ(loaded->Release(), 0u);
    EXPECT_EQ(analyzer->Release(), 0u);
}

// Calls table slot `slot` of a component object the way a host compiled
// against the published slot order does: the object as the first argument
// of the IUnknown slots (component calling convention), and as the implicit
// object argument of the later member functions (thiscall on 32-bit x86).
#if defined(__i386__)
#define VORN_TEST_MEMBER_CALL __attribute__((thiscall))
#else
#define VORN_TEST_MEMBER_CALL
#endif

// The argument types of the call are deduced from what is passed, not from the interface. A caller
// therefore has to give each argument its exact width: a plain 0 would go out as an int where the
// slot expects 64 bits, hence the int64_t(0) and uint32_t(0) below.
template <class R, class... A>
R CallSlot(void* object, int slot, A... args) {
    using Function = R(VORN_TEST_MEMBER_CALL*)(void*, A...);
    // The object begins with the pointer to its function table, and the slot number is an index
    // into that table.
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

// Used for slots 0 to 2, which come from IUnknown. On 32-bit x86 a call with the wrong convention
// would pass the object in the wrong place or unbalance the stack.
template <class R, class... A>
R CallUnknownSlot(void* object, int slot, A... args) {
    using Function = R(VORN_STDCALL*)(void*, A...);
    void** table = *static_cast<void***>(object);
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

TEST_F(AnalyzerHost, EverySlotSitsWhereTheInterfaceSaysIt) {
    // The pointer is held as void*, so the compiler cannot pick a slot by name and each call
    // depends on the number alone. NewAnalyzer is not used because Initialize is itself one of the
    // slots under test.
    void* analyzer = library.Create<IVornContentAnalyzer>(CLSID_VornContentAnalyzer);
    ASSERT_NE(analyzer, nullptr);
    const AnalyzerFeed feed(64, 48, 1, 8000);
    const std::vector<uint8_t> videoBytes = feed.VideoFormatBytes();
    const auto* video = reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(videoBytes.data());
    // This header and eightBit below each differ from the accepted format in a single field, so a
    // refusal can be traced to that field.
    VornCom::VIDEOINFOHEADER2 yuy2 = *video;
    yuy2.bmiHeader.compression = 0x32595559;
    VornCom::WAVEFORMATEX audio = feed.AudioFormat();
    VornCom::WAVEFORMATEX eightBit = audio;
    eightBit.bitsPerSample = 8;
    const YV12Picture picture(64, 48, 100);
    const std::vector<int16_t> pcm(8000, 1000);

    EXPECT_EQ(CallSlot<HResult>(analyzer, 3), VornCom::kSOk);  // Initialize
    // Slot 5, like slot 7 for sound, only judges a format. Although both accept one here, slots 16
    // and 18 still refuse to begin, until slots 6 and 8 have been given the formats.
    EXPECT_EQ(CallSlot<HResult>(analyzer, 5, video), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 5, static_cast<const VornCom::VIDEOINFOHEADER2*>(&yuy2)),
              VornCom::kEInvalidArg);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 7, static_cast<const VornCom::WAVEFORMATEX*>(&audio)), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 7, static_cast<const VornCom::WAVEFORMATEX*>(&eightBit)),
              VornCom::kEInvalidArg);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 16), VornCom::kEUnexpected);  // BeginVideo without a format
    EXPECT_EQ(CallSlot<HResult>(analyzer, 18), VornCom::kEUnexpected);  // BeginAudio without a format
    EXPECT_EQ(CallSlot<HResult>(analyzer, 6, video), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 8, static_cast<const VornCom::WAVEFORMATEX*>(&audio)), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 16), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 18), VornCom::kSOk);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(CallSlot<HResult>(analyzer, 9, picture.Bytes().data(), static_cast<int32_t>(picture.Bytes().size()),
                                    i * 400000, (i + 1) * 400000),
                  VornCom::kSOk);
    }
    // The buffer is measured in bytes: 8000 samples of two bytes are 16,000 bytes and last one
    // second at 8000 per second, which is the end time of 10,000,000.
    EXPECT_EQ(CallSlot<HResult>(analyzer, 10, reinterpret_cast<const uint8_t*>(pcm.data()),
                                static_cast<int32_t>(pcm.size() * 2), int64_t(0), int64_t(10000000)),
              VornCom::kSOk);
    // This call has a length of 1 and an end before its start. The refusal must leave the three
    // pictures already taken as they are, since the segment read at the end still stops at 3 *
    // 400000.
    EXPECT_EQ(CallSlot<HResult>(analyzer, 9, picture.Bytes().data(), 1, int64_t(2), int64_t(1)),
              VornCom::kEInvalidArg);
    // Both streams are ended before slot 11 finishes the analysis, and the state is saved after
    // that.
    EXPECT_EQ(CallSlot<HResult>(analyzer, 17), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 19), VornCom::kSOk);
    EXPECT_EQ(CallSlot<HResult>(analyzer, 11), VornCom::kSOk);  // FinishAnalysis
    const auto path = dir.Wide("slots.state");
    EXPECT_EQ(CallSlot<HResult>(analyzer, 12, path.c_str()), VornCom::kSOk);
    // The formats alone take 136 + 42 = 178 bytes, so a larger file shows that results were
    // written too.
    EXPECT_GT(ReadBytes(dir.Path("slots.state")).size(), 178u);
    EXPECT_TRUE(CallSlot<bool>(analyzer, 14));  // NeedsAudio: nothing loaded yet
    EXPECT_TRUE(CallSlot<bool>(analyzer, 15));
    // The analyzer loads the state it has just saved, so the detector below works on loaded data.
    EXPECT_EQ(CallSlot<HResult>(analyzer, 13, path.c_str()), VornCom::kSOk);
    EXPECT_FALSE(CallSlot<bool>(analyzer, 14));
    EXPECT_FALSE(CallSlot<bool>(analyzer, 15));

    void* detector = nullptr;
    ASSERT_EQ(CallUnknownSlot<HResult>(analyzer, 0, &IID_IBlackSceneDetector, &detector), VornCom::kSOk);
    EXPECT_EQ(CallSlot<double>(detector, 3), 20.0);
    // The pictures have a level of 100, so a limit of 101 takes in all three, and they form one
    // segment from 0 to 1,200,000 with the value 100. The default of 20 lies far below that level.
    EXPECT_EQ(CallSlot<HResult>(detector, 4, 101.0, uint32_t(0)), VornCom::kSOk);
    EXPECT_EQ(CallSlot<int32_t>(detector, 5), 1);
    DetectedSegment segment{};
    EXPECT_EQ(CallSlot<HResult>(detector, 6, int32_t(0), &segment), VornCom::kSOk);
    EXPECT_EQ(segment.stop, 3 * 400000);
    EXPECT_EQ(segment.value, 100.0);
    // The detector goes first and the analyzer after it, and each count has to reach 0.
    EXPECT_EQ(CallUnknownSlot<uint32_t>(detector, 2), 0u);  // Release
    EXPECT_EQ(CallUnknownSlot<uint32_t>(analyzer, 2), 0u);
}

}  // namespace
}  // namespace VornTest
