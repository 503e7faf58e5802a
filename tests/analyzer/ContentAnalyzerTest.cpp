// The content analyzer object: its slots, properties, the road of a sample
// and repeated analyses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/AllocationFailure.h"
#include "tests/support/Analyzer.h"
#include "tests/support/Capture.h"
#include "platform/VornString.h"

namespace VornTest {
namespace {

// Takes the 64 x 48 header that VideoFormat builds and changes nothing but the fourcc, so two
// formats made here differ in that one field. The copy reads sizeof format bytes, which the vector
// must hold at least.
VornCom::VIDEOINFOHEADER2 VideoFormatOf(uint32_t fourcc) {
    std::vector<uint8_t> bytes = VideoFormat(64, 48);
    VornCom::VIDEOINFOHEADER2 format;
    std::memcpy(&format, bytes.data(), sizeof format);
    format.bmiHeader.compression = fourcc;
    return format;
}

// Fields not assigned here stay zero, so the analyzer gets no more than tag, channels, rate and
// bits from this header. The fixed rate of 48000 is what the window sizes and counts in the tests
// below are worked out from.
VornCom::WAVEFORMATEX AudioFormatOf(uint16_t tag, uint16_t bits, uint16_t channels = 2) {
    VornCom::WAVEFORMATEX format{};
    format.formatTag = tag;
    format.channels = channels;
    format.samplesPerSec = 48000;
    format.bitsPerSample = bits;
    return format;
}

TEST(ContentAnalyzer, QueryInterfaceMakesANewDetectorEachTime) {
    Analyzer analyzer;
    void* out = nullptr;
    // The null pointer comes with an identifier that succeeds further down, so the refusal can
    // come from the pointer alone.
    EXPECT_EQ(analyzer->QueryInterface(IID_ISceneDetector, nullptr), VornCom::kEInvalidArg);
    // Even IUnknown and the analyzer's own interface are refused here: QueryInterface hands out
    // detectors and never the analyzer itself. Since out starts as null, the last check shows that
    // no refused call stored an object.
    EXPECT_EQ(analyzer->QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENoInterface);
    EXPECT_EQ(analyzer->QueryInterface(IID_IVornContentAnalyzer, &out), VornCom::kENoInterface);
    EXPECT_EQ(analyzer->QueryInterface(IID_ISegmentDetector, &out), VornCom::kENoInterface);
    EXPECT_EQ(out, nullptr);

    ISceneDetector* first = nullptr;
    ISceneDetector* second = nullptr;
    ASSERT_EQ(analyzer->QueryInterface(IID_ISceneDetector, reinterpret_cast<void**>(&first)), VornCom::kSOk);
    ASSERT_EQ(analyzer->QueryInterface(IID_ISceneDetector, reinterpret_cast<void**>(&second)), VornCom::kSOk);
    // Both detectors are still alive at this point, so different addresses prove different
    // objects. Had the first been released before, its memory could have been used again for the
    // second.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetDefaultParameter(), 2.0);
    // A count of zero shows that the caller held the sole reference: the analyzer keeps none to a
    // detector it has made.
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    // The two arrays go together by index: the black scene detector defaults to 20.0, the content
    // detector to 0.5.
    const VornCom::IID* others[] = {&IID_IBlackSceneDetector, &IID_IContentDetector};
    const double defaults[] = {20.0, 0.5};
    for (int i = 0; i < 2; ++i) {
        // Both kinds are used through the common ISegmentDetector type, although a query for that
        // interface by its own identifier is refused above.
        ISegmentDetector* detector = nullptr;
        ASSERT_EQ(analyzer->QueryInterface(*others[i], reinterpret_cast<void**>(&detector)), VornCom::kSOk);
        EXPECT_EQ(detector->GetDefaultParameter(), defaults[i]);
        EXPECT_EQ(detector->Release(), 0u);
    }
}

// Works on a bare object with one reference of its own instead of an Analyzer, so that the empty
// bag before Initialize can be seen.
TEST(ContentAnalyzer, InitializeMakesTheSeventeenPropertiesInOrder) {
    CVornContentAnalyzer* fresh = new CVornContentAnalyzer();
    fresh->AddRef();
    EXPECT_TRUE(fresh->NeedsAudio());
    EXPECT_TRUE(fresh->NeedsVideo());
    EXPECT_EQ(fresh->Bag().GetPropertyCount(), 0);
    EXPECT_EQ(fresh->Initialize(), VornCom::kSOk);
    EXPECT_EQ(fresh->Initialize(), VornCom::kSOk);  // a second call changes nothing
    // Names, types and list flags are parallel arrays in the order in which Initialize adds the
    // properties. A new property needs an entry in all three at the same place, a new count below
    // and, if it comes early, a new index for the scene history length.
    const char* const names[] = {"Native video info", "Native audio info", "Audio window", "Scene History Length",
                                 "Video Sample Time", "Frame Color", "Min audio level", "Audio Data",
                                 "Bw. Video Cont.", "Fw. Video Cont.", "Frame Continuity", "Luminance Dist.",
                                 "Frame Derivatives", "Audio Density", "Audio Separator", "Smoothed BW Cont.",
                                 "Smoothed FW Cont."};
    const GUID types[] = {NativeVideoInfo::kTypeId, NativeAudioInfo::kTypeId, AudioWindowDuration::kTypeId,
                          SceneHistoryLength::kTypeId, VideoSampleTime::kTypeId, FrameColor::kTypeId,
                          MinAudioLevel::kTypeId, AudioData::kTypeId, BackwardVideoContinuity::kTypeId,
                          ForwardVideoContinuity::kTypeId, FrameContinuity::kTypeId,
                          LuminanceDistribution::kTypeId, FrameDerivativesRecord::kTypeId,
                          AudioLevelDensity::kTypeId, AudioSeparator::kTypeId,
                          SmoothedBackwardVideoContinuity::kTypeId, SmoothedForwardVideoContinuity::kTypeId};
    // The false at index 14 belongs to the audio separator: it is a single value among properties
    // that are otherwise lists from index 4 on.
    const bool lists[] = {false, false, false, false, true, true, true, true, true,
                          true,  true,  true,  true,  true, false, true, true};
    CPropertyBag& bag = fresh->Bag();
    // Stops the test on a wrong count, since the loop asks for each position from 0 to 16.
    ASSERT_EQ(bag.GetPropertyCount(), 17);
    for (int32_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(names[i]);
        // GetPropertyId turns the position into an identifier; the queries after it take that
        // identifier, not the position.
        GUID type;
        bag.GetPropertyId(&type, i);
        EXPECT_TRUE(type == types[i]);
        EXPECT_EQ(VornPlatform::ToUtf8(bag.GetPropertyName(type)), names[i]);
        EXPECT_EQ(bag.GetPropertyKind(type), PropertyKind::SIMPLE);
        EXPECT_EQ(bag.IsPropertyList(type), lists[i]);
        // Only the scene history length computes without inputs.
        EXPECT_EQ(bag.GetPropertyState(type), i == 3 ? PropertyState::DEFAULT : PropertyState::UNDEFINED);
    }
    EXPECT_EQ(fresh->Release(), 0u);
}

TEST(ContentAnalyzer, FormatChecks) {
    Analyzer analyzer;
    const VornCom::VIDEOINFOHEADER2 yv12 = VideoFormatOf(VornCom::kFourccYV12);
    // Equal to the accepted header except for the fourcc, so size and layout cannot be the cause
    // of the refusal.
    const VornCom::VIDEOINFOHEADER2 yuy2 = VideoFormatOf(0x32595559);
    EXPECT_EQ(analyzer->CheckVideoFormat(&yv12), VornCom::kSOk);
    EXPECT_EQ(analyzer->CheckVideoFormat(&yuy2), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->CheckVideoFormat(nullptr), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->SetVideoFormat(nullptr), VornCom::kEInvalidArg);
    // Tag and sample width must both fit: tags 1 and 0xFFFE pass with 16 bits, each of them fails
    // with another width, and tag 3 fails even with 16 bits.
    struct {
        uint16_t tag;
        uint16_t bits;
        HResult result;
    } const audio[] = {{1, 16, VornCom::kSOk},     {0xFFFE, 16, VornCom::kSOk}, {1, 8, VornCom::kEInvalidArg},
                       {3, 16, VornCom::kEInvalidArg}, {0xFFFE, 24, VornCom::kEInvalidArg}};
    for (const auto& c : audio) {
        const VornCom::WAVEFORMATEX format = AudioFormatOf(c.tag, c.bits);
        EXPECT_EQ(analyzer->CheckAudioFormat(&format), c.result) << c.tag << " " << c.bits;
    }
    EXPECT_EQ(analyzer->CheckAudioFormat(nullptr), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->SetAudioFormat(nullptr), VornCom::kEInvalidArg);
    // Formats are stored as given, and the audio format makes the window.
    EXPECT_EQ(analyzer.State<AudioWindowDuration>(), PropertyState::UNDEFINED);
    // This format was just refused by CheckAudioFormat, yet SetAudioFormat takes it: apart from
    // null, setting does not judge the format. Refusing a stored one is left to the Begin calls.
    const VornCom::WAVEFORMATEX eightBit = AudioFormatOf(1, 8);
    EXPECT_EQ(analyzer->SetAudioFormat(&eightBit), VornCom::kSOk);
    EXPECT_EQ(analyzer.State<NativeAudioInfo>(), PropertyState::SET);
    // The two states tell given from derived values: the format was put in and is SET, the window
    // was computed from it and is DEFAULT.
    EXPECT_EQ(analyzer.State<AudioWindowDuration>(), PropertyState::DEFAULT);
}

// Formats beyond the bounds of VornMedia.h are unsupported: the checks
// refuse them, and so do the Begin calls for a stored one, before allocating.
TEST(ContentAnalyzer, FormatsBeyondTheBoundsAreRefusedBeforeAnyAllocation) {
    // Each side may reach 16384 in magnitude, so a height of -16 passes and -16385 fails. The area
    // is bounded too: 16384 x 4096 passes, but 16384 x 8192 fails with both sides in range.
    // INT32_MIN has no positive counterpart in 32 bits, so a check that simply negated it would
    // overflow.
    struct {
        int32_t width;
        int32_t height;
        HResult result;
    } const pictures[] = {{7680, 4320, VornCom::kSOk},          {16384, 4096, VornCom::kSOk},
                          {16384, -16, VornCom::kSOk},          {46340, 46340, VornCom::kEInvalidArg},
                          {16385, 16, VornCom::kEInvalidArg},   {16, -16385, VornCom::kEInvalidArg},
                          {16384, 8192, VornCom::kEInvalidArg}, {INT32_MIN, 16, VornCom::kEInvalidArg}};
    for (const auto& c : pictures) {
        // A new analyzer for each row keeps the format stored by one row out of the next.
        Analyzer analyzer;
        VornCom::VIDEOINFOHEADER2 format = VideoFormatOf(VornCom::kFourccYV12);
        format.bmiHeader.width = c.width;
        format.bmiHeader.height = c.height;
        EXPECT_EQ(analyzer->CheckVideoFormat(&format), c.result) << c.width << " x " << c.height;
        // Accepted sizes stop here; the rest of the loop is about formats that a Begin call has to
        // refuse.
        if (c.result == VornCom::kSOk) continue;
        // Storing succeeds although the check has just failed, so BeginVideo must test the format
        // again by itself.
        ASSERT_EQ(analyzer->SetVideoFormat(&format), VornCom::kSOk);
        // Serves as a counter here: Seen() must still be 0 after BeginVideo. It is made after
        // SetVideoFormat, so allocations of that call are not counted.
        ScopedNthNothrowFailure counting(0);
        EXPECT_EQ(analyzer->BeginVideo(), VornCom::kEInvalidArg) << c.width << " x " << c.height;
        EXPECT_EQ(counting.Seen(), 0);
    }
    // The first row sits on both limits at once, 768000 Hz and 64 channels; each later row breaks
    // one of them. 4294967295 is the largest 32-bit rate and would turn negative in a signed
    // 32-bit variable.
    struct {
        uint32_t rate;
        uint16_t channels;
        HResult result;
    } const sounds[] = {{768000, 64, VornCom::kSOk},
                        {768001, 2, VornCom::kEInvalidArg},
                        {4294967295u, 2, VornCom::kEInvalidArg},
                        {48000, 65, VornCom::kEInvalidArg}};
    for (const auto& c : sounds) {
        Analyzer analyzer;
        VornCom::WAVEFORMATEX format = AudioFormatOf(1, 16, c.channels);
        format.samplesPerSec = c.rate;
        EXPECT_EQ(analyzer->CheckAudioFormat(&format), c.result) << c.rate << " Hz " << c.channels;
        if (c.result == VornCom::kSOk) continue;
        ASSERT_EQ(analyzer->SetAudioFormat(&format), VornCom::kSOk);
        ScopedNthNothrowFailure counting(0);
        EXPECT_EQ(analyzer->BeginAudio(), VornCom::kEInvalidArg) << c.rate << " Hz " << c.channels;
        EXPECT_EQ(counting.Seen(), 0);
    }
}

// 8K UHD lies within the bounds: its analysis begins and takes a picture. A
// 32-bit process has no room for the 48 pictures the block analyzer keeps:
// there BeginVideo answers kEOutOfMemory, having released what it took.
TEST(ContentAnalyzer, An8kPictureIsAnalysedWhereTheAddressSpaceHoldsIt) {
    Analyzer analyzer;
    TraceCapture quiet;
    const std::vector<uint8_t> bytes = VideoFormat(7680, 4320);
    // Points into bytes, which must therefore stay alive as long as this pointer is used.
    const auto* format = reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(bytes.data());
    ASSERT_EQ(analyzer->CheckVideoFormat(format), VornCom::kSOk);
    analyzer->SetVideoFormat(format);
    // Decided by the pointer size of the build. A YV12 picture takes 12 bits per pixel: 49766400
    // bytes at 7680 x 4320 and a quarter of that, 12441600, at 3840 x 2160.
    if (sizeof(void*) < 8) {
        // The same analyzer goes on to the smaller format below, so a BeginVideo that ran out of
        // memory must leave it able to begin again.
        EXPECT_EQ(analyzer->BeginVideo(), VornCom::kEOutOfMemory);
        // Within what a 32-bit process holds, a 4K analysis runs.
        const std::vector<uint8_t> uhd = VideoFormat(3840, 2160);
        analyzer->SetVideoFormat(reinterpret_cast<const VornCom::VIDEOINFOHEADER2*>(uhd.data()));
        ASSERT_EQ(analyzer->BeginVideo(), VornCom::kSOk);
        const YV12Picture picture(3840, 2160, 100);
        // The sample runs from 0 to 400000, in units of 100 ns: 40 ms, one frame at 25 per second.
        EXPECT_EQ(analyzer->AddVideoSample(picture.Bytes().data(), static_cast<int32_t>(picture.Bytes().size()), 0,
                                           400000),
                  VornCom::kSOk);
    } else {
        ASSERT_EQ(analyzer->BeginVideo(), VornCom::kSOk);
        const YV12Picture picture(7680, 4320, 100);
        EXPECT_EQ(analyzer->AddVideoSample(picture.Bytes().data(), static_cast<int32_t>(picture.Bytes().size()), 0,
                                           400000),
                  VornCom::kSOk);
    }
    EXPECT_EQ(analyzer->EndVideo(), VornCom::kSOk);
    EXPECT_EQ(analyzer.Count<FrameColor>(), 1);
}

// Follows one analysis through the order it needs: formats, Begin, samples, End, FinishAnalysis.
// The measured lists are filled once End has returned, while the frame continuity and the audio
// separator stay UNDEFINED until FinishAnalysis.
TEST(ContentAnalyzer, SamplesTakeTheirRoadAndFinishComputes) {
    Analyzer analyzer;
    const VornCom::VIDEOINFOHEADER2 video = VideoFormatOf(VornCom::kFourccYV12);
    const VornCom::WAVEFORMATEX audio = AudioFormatOf(1, 16);
    // Without formats the measuring analyzers refuse to begin.
    EXPECT_EQ(analyzer->BeginVideo(), VornCom::kEUnexpected);
    EXPECT_EQ(analyzer->BeginAudio(), VornCom::kEUnexpected);
    analyzer->SetVideoFormat(&video);
    analyzer->SetAudioFormat(&audio);
    {
        // The capture lives in this block alone, so its text holds what the two Begin calls write
        // and nothing from the samples later on.
        TraceCapture trace;
        ASSERT_EQ(analyzer->BeginVideo(), VornCom::kSOk);
        ASSERT_EQ(analyzer->BeginAudio(), VornCom::kSOk);
        // A window of 300000 units is 30 ms, and 48000 * 0.03 gives the 1440 frames; 2048 is the
        // next power of two above that.
        EXPECT_EQ(trace.Text(),
                  "time per frame : 400000 \nwindow size : 1440 \nbuffer size : 2048 \n"
                  "window duration : 300000 \nwindow size : 1440 \n");
    }
    const YV12Picture picture(64, 48, 100);
    const std::vector<uint8_t>& bytes = picture.Bytes();
    const int32_t size = static_cast<int32_t>(bytes.size());
    // Each of these calls has one bad argument: no data, a size of zero, or a start of 2 after an
    // end of 1. The zero counts that follow show that a refused sample leaves no entry behind.
    EXPECT_EQ(analyzer->AddVideoSample(nullptr, size, 0, 1), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->AddVideoSample(bytes.data(), 0, 0, 1), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->AddVideoSample(bytes.data(), size, 2, 1), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer->AddAudioSample(bytes.data(), size, 2, 1), VornCom::kEInvalidArg);
    EXPECT_EQ(analyzer.Count<VideoSampleTime>(), 0);
    EXPECT_EQ(analyzer.Count<AudioData>(), 0);
    for (int i = 0; i < 6; ++i) {
        // Start and end are equal here and the sample is accepted: a sample may last no time, but
        // it may not end before it starts.
        EXPECT_EQ(analyzer->AddVideoSample(bytes.data(), size, i * 400000, i * 400000), VornCom::kSOk);
    }
    // One second of stereo at a constant level: 96000 values of two bytes, 192000 bytes in all,
    // matching the end time of 10000000.
    const std::vector<int16_t> pcm(48000 * 2, 3000);
    EXPECT_EQ(analyzer->AddAudioSample(reinterpret_cast<const uint8_t*>(pcm.data()),
                                       static_cast<int32_t>(pcm.size() * 2), 0, 10000000),
              VornCom::kSOk);
    EXPECT_EQ(analyzer->EndVideo(), VornCom::kSOk);
    EXPECT_EQ(analyzer->EndAudio(), VornCom::kSOk);
    // Pictures after EndVideo reach no list.
    EXPECT_EQ(analyzer->AddVideoSample(bytes.data(), size, 9, 9), VornCom::kSOk);
    EXPECT_EQ(analyzer.Count<VideoSampleTime>(), 6);
    EXPECT_EQ(analyzer.Count<FrameColor>(), 6);
    EXPECT_EQ(analyzer.Count<AudioData>(), 1);
    // Integer division: 48000 / 1440 is 33 whole windows with 480 frames left over, and the list
    // holds one entry fewer, 32.
    EXPECT_EQ(analyzer.Count<MinAudioLevel>(), 48000 / 1440 - 1);
    // Checked before FinishAnalysis as well as after it; otherwise the later checks could not show
    // which call did the computing.
    EXPECT_EQ(analyzer.State<FrameContinuity>(), PropertyState::UNDEFINED);
    EXPECT_EQ(analyzer.State<AudioSeparator>(), PropertyState::UNDEFINED);
    EXPECT_EQ(analyzer->FinishAnalysis(), VornCom::kSOk);
    EXPECT_EQ(analyzer.State<FrameContinuity>(), PropertyState::DEFAULT);
    // One entry for each picture, the first included, so six pictures give six and not five.
    EXPECT_EQ(analyzer.Count<FrameContinuity>(), 6);
    EXPECT_EQ(analyzer.State<AudioSeparator>(), PropertyState::DEFAULT);
}

// Begin resets as the bag's ResetProperty does, with an update of the bag:
// the lists of a finished video run are derived from at the next BeginAudio,
// and a second video run is derived from afresh.
TEST(ContentAnalyzer, BeginAudioAfterAVideoRunDerivesTheVideoLists) {
    Analyzer analyzer;
    const VornCom::VIDEOINFOHEADER2 video = VideoFormatOf(VornCom::kFourccYV12);
    const VornCom::WAVEFORMATEX audio = AudioFormatOf(1, 16);
    analyzer->SetVideoFormat(&video);
    analyzer->SetAudioFormat(&audio);
    const YV12Picture picture(64, 48, 100);
    const std::vector<uint8_t>& bytes = picture.Bytes();
    TraceCapture quiet;
    // The second run is the shorter one: if entries of the first survived, the counts would show 6
    // or more instead of 4.
    for (const int pictures : {6, 4}) {
        SCOPED_TRACE(pictures);
        ASSERT_EQ(analyzer->BeginVideo(), VornCom::kSOk);
        for (int i = 0; i < pictures; ++i) {
            analyzer->AddVideoSample(bytes.data(), static_cast<int32_t>(bytes.size()), i * 400000, i * 400000);
        }
        ASSERT_EQ(analyzer->EndVideo(), VornCom::kSOk);
        // EndVideo leaves the derived lists alone. In the second round this also shows that
        // BeginVideo dropped the continuity computed in the first.
        EXPECT_EQ(analyzer.State<FrameContinuity>(), PropertyState::UNDEFINED);
        // Needed for its side effect on the video lists: the update of the bag that comes with the
        // reset computes them before any audio has arrived.
        ASSERT_EQ(analyzer->BeginAudio(), VornCom::kSOk);
        EXPECT_EQ(analyzer.State<FrameContinuity>(), PropertyState::DEFAULT);
        EXPECT_EQ(analyzer.Count<FrameContinuity>(), pictures);
        EXPECT_EQ(analyzer.Count<FrameDerivativesRecord>(), pictures);
        EXPECT_EQ(analyzer.State<AudioSeparator>(), PropertyState::UNDEFINED);  // no audio yet
        // The audio run ends without a single sample, and that is no error, neither here nor in
        // FinishAnalysis.
        ASSERT_EQ(analyzer->EndAudio(), VornCom::kSOk);
        ASSERT_EQ(analyzer->FinishAnalysis(), VornCom::kSOk);
        // The lists were already derived at BeginAudio; FinishAnalysis must not add the same
        // pictures a second time.
        EXPECT_EQ(analyzer.Count<FrameContinuity>(), pictures);
    }
}

// A second Begin starts a new analysis: the derived lists follow the new data.
TEST(ContentAnalyzer, ASecondAnalysisRecomputesTheDerivedProperties) {
    Analyzer analyzer;
    TraceCapture quiet;
    ASSERT_EQ(SmallRecording(20, 60, 180).Run(analyzer.Get()), VornCom::kSOk);
    // The results of the first run are taken out as values here, because the second run replaces
    // them in the same analyzer.
    const int32_t firstFrames = analyzer.Count<FrameContinuity>();
    const float firstMean = analyzer.List<AudioSeparator>().at(0).meanLevel;
    const std::vector<DetectedSegment> firstScenes = analyzer.Detect(IID_ISceneDetector, 0);

    // Longer than the first recording and with noise added, so that frame count, mean level and
    // number of scenes should all differ. A result left over from the first run would then be
    // noticed.
    AnalyzerFeed louder = SmallRecording(30, 60, 180, 5);
    louder.Audio().Noise(1.0, 20000, 9);
    ASSERT_EQ(louder.Run(analyzer.Get()), VornCom::kSOk);
    // 500 frames from a length of 20 and 750 from 30 are both 25 per second.
    EXPECT_EQ(firstFrames, 500);
    EXPECT_EQ(analyzer.Count<FrameContinuity>(), 750);
    EXPECT_EQ(analyzer.Count<FrameDerivativesRecord>(), 750);
    EXPECT_EQ(analyzer.State<LuminanceDistribution>(), PropertyState::DEFAULT);
    EXPECT_NE(analyzer.List<AudioSeparator>().at(0).meanLevel, firstMean);
    // Both detections use the parameter 0, so the difference comes from the recording and not from
    // the threshold.
    EXPECT_GT(analyzer.Detect(IID_ISceneDetector, 0).size(), firstScenes.size());
}

}  // namespace
}  // namespace VornTest
