// The value texts of the seventeen feature properties, compared with their
// expected text character by character.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "tests/support/Capture.h"
#include "tests/support/FakeSource.h"
#include "features/AudioData.h"
#include "features/AudioLevelDensity.h"
#include "features/AudioSeparator.h"
#include "features/AudioWindowDuration.h"
#include "features/AvgLuminanceDistribution.h"
#include "features/BackwardVideoContinuity.h"
#include "features/ForwardVideoContinuity.h"
#include "features/FrameColor.h"
#include "features/FrameContinuity.h"
#include "features/FrameDerivatives.h"
#include "features/MinAudioLevel.h"
#include "features/NativeAudioInfo.h"
#include "features/NativeVideoInfo.h"
#include "features/SceneHistoryLength.h"
#include "features/SmoothedVideoContinuity.h"
#include "features/VideoSampleTime.h"
#include "tests/support/AnalyzerBag.h"

namespace VornPropertyBag {
namespace {

using VornTest::Text;

// Formats a record with a property that belongs to no bag, so the text depends on the record
// alone. The string is built before the property is destroyed. The const_cast is there because the
// data object takes a pointer to non-const data.
template <class Property, class Record>
std::string TextOf(const Record& record) {
    auto property = std::make_unique<Property>();
    CGeneralPropertyData data(Record::kTypeId, sizeof record, const_cast<Record*>(&record));
    return Text(property->FormatValue(&data));
}

// Record appears in no parameter, so callers must name both types. The comma between them is why
// the calls inside EXPECT_EQ stand in extra parentheses.
template <class Property, class Record>
std::string ContinuityText(int64_t time, double match, double similarity) {
    Record record;
    record.time = time;
    record.logoMatch = match;
    record.boxSimilarity = similarity;
    return TextOf<Property>(record);
}

// Fields not passed in stay zero. The time per frame is in 100 ns units, so 400000 stands for 25
// frames per second.
NativeVideoInfo Video(int32_t width, int32_t height, int64_t timePerFrame, uint32_t x, uint32_t y) {
    NativeVideoInfo info = {};
    info.bmiHeader.width = width;
    info.bmiHeader.height = height;
    info.avgTimePerFrame = timePerFrame;
    info.pictAspectRatioX = x;
    info.pictAspectRatioY = y;
    return info;
}

TEST(ValueText, AudioProperties) {
    NativeAudioInfo audio = {};
    audio.formatTag = 1;
    audio.channels = 2;
    audio.samplesPerSec = 48000;
    EXPECT_EQ(TextOf<CNativeAudioInfo>(audio), "2 channels / 48000 KHz ");
    EXPECT_EQ(TextOf<CAudioWindowDuration>(AudioWindowDuration{300000}), "0.030 ");
    // Times are divided by 10000000 and rounded to three places: 12345678 becomes 1.2345678 and
    // then 1.235. Some of the texts end in a space and others do not, and the comparison includes
    // it.
    EXPECT_EQ(TextOf<CAudioData>(AudioData{12345678, 0.5f, {}}), "1.235 0.500 ");
    EXPECT_EQ(TextOf<CMinAudioLevel>(MinAudioLevel{-12345678, 0.0626f, {}}), "-1.235 0.063");
    EXPECT_EQ(TextOf<CAudioLevelDensity>(AudioLevelDensity{1.01f, 12.345f}), "1.010 12.345 ");
    EXPECT_EQ(TextOf<CAudioSeparator>(AudioSeparator{0.02f, 1.25f}), "0.020 1.250");
}

TEST(ValueText, VideoProperties) {
    EXPECT_EQ(TextOf<CNativeVideoInfo>(Video(720, 576, 400000, 4, 3)), "720 x 576 @ 25.00, 4 : 3 ");
    // A frame time of 0 reads as rate 0.00 instead of leading to a division by zero.
    EXPECT_EQ(TextOf<CNativeVideoInfo>(Video(1920, 1080, 0, 16, 9)), "1920 x 1080 @ 0.00, 16 : 9 ");
    // The rate is 10000000 / 333667 = 29.97. The height keeps its minus sign, and the unsigned
    // aspect value 0xFFFFFFFF is printed as signed, hence -1.
    EXPECT_EQ(TextOf<CNativeVideoInfo>(Video(640, -480, 333667, 0xFFFFFFFF, 1)), "640 x -480 @ 29.97, -1 : 1 ");
    EXPECT_EQ(TextOf<CSceneHistoryLength>(SceneHistoryLength{4}), "4 ");
    EXPECT_EQ(TextOf<CVideoSampleTime>(VideoSampleTime{400000, 800000}), "0.040 0.080");
    // A small negative value rounds to zero but keeps its sign.
    EXPECT_EQ(TextOf<CFrameColor>(FrameColor{16.5f, 128.25f, -0.0004f}), "16.500 128.250 -0.000");
    EXPECT_EQ(TextOf<CFrameContinuity>(FrameContinuity{190.0f}), "190.000 ");
    EXPECT_EQ(TextOf<CAvgLuminanceDistribution>(LuminanceDistribution{2.55f, 5.1f, 1.0f / 3.0f}), "2.550 5.100 0.333");
    EXPECT_EQ(TextOf<CFrameDerivatives>(FrameDerivativesRecord{1.5f, -2.0f}), "1.500 -2.000");
    EXPECT_EQ((ContinuityText<CBackwardVideoContinuity, BackwardVideoContinuity>(25000000, 0.75, 1.0)),
              "2.500 0.750 1.000");
    // The doubles nearest to 0.0005 and 0.0015 lie slightly above those decimals, so both round
    // up, to 0.001 and 0.002.
    EXPECT_EQ((ContinuityText<CForwardVideoContinuity, ForwardVideoContinuity>(0, 0.0005, 0.0015)),
              "0.000 0.001 0.002");
    // Time -1 is a ten-millionth of a second before zero, so only the sign is left of it.
    EXPECT_EQ((ContinuityText<CSmoothedBackwardVideoContinuity, SmoothedBackwardVideoContinuity>(-1, 0.5, 0.25)),
              "-0.000 0.500 0.250");
    // 9000000000 units exceed 32 bits and give 900 seconds.
    EXPECT_EQ((ContinuityText<CSmoothedForwardVideoContinuity, SmoothedForwardVideoContinuity>(9000000000, 1, 0)),
              "900.000 1.000 0.000");
}

// Values a state file may bring read the same on every platform.
TEST(ValueText, NonFiniteAndExtremeValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities keep their sign, while NaN reads the same with either sign, as the next check
    // shows.
    EXPECT_EQ(TextOf<CFrameColor>(FrameColor{std::nanf(""), inf, -inf}), "nan inf -inf");
    EXPECT_EQ(TextOf<CFrameColor>(FrameColor{-std::nanf(""), 0.0f, -0.0f}), "nan 0.000 -0.000");
    // FLT_MAX is written out with all its 39 digits, without an exponent; FLT_MIN is far below the
    // third decimal place and reads as zero.
    EXPECT_EQ(TextOf<CFrameColor>(FrameColor{FLT_MAX, -FLT_MAX, FLT_MIN}),
              "340282346638528859811704183484516925440.000 -340282346638528859811704183484516925440.000 0.000");
}

// Texts longer than 319 characters (54 for the video format) leave the
// buffer empty; nothing is written past it.
TEST(ValueText, TextsThatDoNotFitAreEmpty) {
    using Forward = ForwardVideoContinuity;
    // 1e302 has 303 digits. With "0.000 " before it, ".000" after it and " 0.000" at the end, that
    // makes 6 + 303 + 4 + 6 = 319 characters, the longest text that fits.
    const std::string fits = ContinuityText<CForwardVideoContinuity, Forward>(0, 1e302, 0);
    EXPECT_EQ(fits.size(), 319u);
    EXPECT_EQ(fits.substr(0, 10), "0.000 1000");
    EXPECT_EQ(fits.substr(fits.size() - 10), ".000 0.000");
    // One more digit makes 320 characters, and the whole text is dropped instead of being cut
    // short.
    EXPECT_EQ((ContinuityText<CForwardVideoContinuity, Forward>(0, 1e303, 0)), "");
    EXPECT_EQ((ContinuityText<CForwardVideoContinuity, Forward>(0, DBL_MAX, -DBL_MAX)), "");

    // One unit per frame gives the rate 10000000.00. The parts add up to 11 + 3 + 10 + 3 + 11 + 2
    // + 5 + 3 + 5 + 1 = 54 characters, including the space at the end.
    const std::string longest = TextOf<CNativeVideoInfo>(Video(-1000000000, -100000000, 1, 10000, 10000));
    EXPECT_EQ(longest, "-1000000000 x -100000000 @ 10000000.00, 10000 : 10000 ");
    EXPECT_EQ(longest.size(), 54u);
    // The height has one digit more than above, so the text would need 55 characters.
    EXPECT_EQ(TextOf<CNativeVideoInfo>(Video(-1000000000, -1000000000, 1, 10000, 10000)), "");
    EXPECT_EQ(TextOf<CNativeVideoInfo>(Video(INT32_MIN, INT32_MIN, 1, 0x80000000u, 0x80000000u)), "");
}

// Every feature property: display name, list flag, record type and size,
// and the undefined text for a data object that does not fit.
TEST(ValueText, CatalogueOfFeatureProperties) {
    VornTest::QuarterSecondBag bag;
    // The rows stand in the order of the bag's properties, since the loop below compares them by
    // index. Sizes are in bytes and tie down the record layout: 18 for the audio format is no
    // multiple of 4, so padding at its end would show up here.
    const struct {
        const char* name;
        bool isList;
        GUID type;
        uint32_t size;
    } expected[] = {
        {"Native video info", false, NativeVideoInfo::kTypeId, 112},
        {"Native audio info", false, NativeAudioInfo::kTypeId, 18},
        {"Audio window", false, AudioWindowDuration::kTypeId, 8},
        {"Scene History Length", false, SceneHistoryLength::kTypeId, 4},
        {"Video Sample Time", true, VideoSampleTime::kTypeId, 16},
        {"Frame Color", true, FrameColor::kTypeId, 12},
        {"Min audio level", true, MinAudioLevel::kTypeId, 16},
        {"Audio Data", true, AudioData::kTypeId, 16},
        {"Bw. Video Cont.", true, BackwardVideoContinuity::kTypeId, 24},
        {"Fw. Video Cont.", true, ForwardVideoContinuity::kTypeId, 24},
        {"Frame Continuity", true, FrameContinuity::kTypeId, 4},
        {"Luminance Dist.", true, LuminanceDistribution::kTypeId, 12},
        {"Frame Derivatives", true, FrameDerivativesRecord::kTypeId, 8},
        {"Audio Density", true, AudioLevelDensity::kTypeId, 8},
        {"Audio Separator", false, AudioSeparator::kTypeId, 8},
        {"Smoothed BW Cont.", true, SmoothedBackwardVideoContinuity::kTypeId, 24},
        {"Smoothed FW Cont.", true, SmoothedForwardVideoContinuity::kTypeId, 24},
    };
    ASSERT_EQ(bag.GetPropertyCount(), 17);
    // 112 bytes match the largest record in the table, the video format.
    uint8_t bytes[112] = {};
    for (int32_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(expected[i].name);
        GUID type;
        // The type read here by index is the key for all the lookups that follow, so a property
        // added out of order fails at the type check first.
        bag.GetPropertyId(&type, i);
        EXPECT_EQ(type, expected[i].type);
        EXPECT_EQ(Text(bag.GetPropertyName(type)), expected[i].name);
        EXPECT_EQ(bag.IsPropertyList(type), expected[i].isList);
        EXPECT_EQ(bag.GetDataSize(type), expected[i].size);
        EXPECT_EQ(bag.GetPropertyKind(type), PropertyKind::SIMPLE);
        // Right type, wrong size; right size, no data.
        CGeneralPropertyData wrongSize(type, expected[i].size + 1, bytes);
        // The type and size are right here, so the null pointer alone has to lead to the undefined
        // text.
        CGeneralPropertyData noData(type, expected[i].size, nullptr);
        EXPECT_EQ(Text(bag.FormatValue(&wrongSize)), "undefined");
        EXPECT_EQ(Text(bag.FormatValue(&noData)), "undefined");
    }
}

// The dump of the analyzer's properties after formats and a few samples.
TEST(ValueText, DumpOfTheFeatureBag) {
    VornTest::QuarterSecondBag bag;
    CPropertyData<NativeVideoInfo> video(Video(720, 576, 400000, 4, 3));
    ASSERT_TRUE(bag.SetValue(&video));
    CPropertyData<NativeAudioInfo> audio;
    audio.value.formatTag = 1;
    audio.value.channels = 2;
    audio.value.samplesPerSec = 48000;
    ASSERT_TRUE(bag.SetValue(&audio));
    // Three luminances and four levels explain the counts in the dump: 3 for continuity and
    // derivatives, but 100 bins and 200 density points, which do not depend on the number of
    // inputs.
    bag.AddLuminances({10, 20, 30});
    bag.AddLevels({1.0f, 2.0f, 3.0f, 6.0f});
    bag.Finish();

    // The capture starts after Finish because the timed computations write trace lines of their
    // own, which would otherwise stand before the dump.
    VornTest::TraceCapture capture;
    DumpPropertyBag(nullptr, &bag, 0);
    // A list shows its count and the word List in place of its values. A property that is not a
    // list shows count 0 and its text, even when it holds a value.
    EXPECT_EQ(capture.Text(),
              "-----------------------------------\n"
              "---- P R O P E R T Y --- B A G ----\n"
              "-----------------------------------\n"
              "  [BAG level: 0, # elements : 17 ]\n"
              "    +- Native video info        | SET        | SIMPLE     |\t0\t{720 x 576 @ 25.00, 4 : 3 }\n"
              "    +- Native audio info        | SET        | SIMPLE     |\t0\t{2 channels / 48000 KHz }\n"
              "    +- Audio window             | DEFAULT    | SIMPLE     |\t0\t{0.030 }\n"
              "    +- Scene History Length     | DEFAULT    | SIMPLE     |\t0\t{4 }\n"
              "    +- Video Sample Time        | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Frame Color              | SET        | SIMPLE     |\t3\t <List>\n"
              "    +- Min audio level          | SET        | SIMPLE     |\t4\t <List>\n"
              "    +- Audio Data               | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Bw. Video Cont.          | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Fw. Video Cont.          | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Frame Continuity         | DEFAULT    | SIMPLE     |\t3\t <List>\n"
              "    +- Luminance Dist.          | DEFAULT    | SIMPLE     |\t100\t <List>\n"
              "    +- Frame Derivatives        | DEFAULT    | SIMPLE     |\t3\t <List>\n"
              "    +- Audio Density            | DEFAULT    | SIMPLE     |\t200\t <List>\n"
              "    +- Audio Separator          | DEFAULT    | SIMPLE     |\t0\t{0.030 1.500}\n"
              "    +- Smoothed BW Cont.        | UNDEFINED  | SIMPLE     |\t0\t <List>\n"
              "    +- Smoothed FW Cont.        | UNDEFINED  | SIMPLE     |\t0\t <List>\n");
}

}  // namespace
}  // namespace VornPropertyBag
