/*
 * Checks how a property bag derives audio properties: a window duration from the native format,
 * and a density curve and a separator from a list of minimum levels. Levels are added first and
 * compute nothing; Finish then brings the derived values. UNDEFINED marks a property without a
 * value, SET a value given from outside and DEFAULT one the property computed itself. The
 * separator is taken from the density points, but it still gets a value when there is no density.
 * Both compute a single time, so the order of adding, finishing and resetting matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/DensityKernel.h"
#include "tests/support/FakeSource.h"
#include "features/AudioLevelDensity.h"
#include "features/AudioSeparator.h"
#include "features/NativeAudioInfo.h"
#include "tests/support/AnalyzerBag.h"

namespace VornPropertyBag {
namespace {

using CFeatureBag = VornTest::QuarterSecondBag;
using VornTest::Text;

CPropertyData<NativeAudioInfo> AudioFormat(uint32_t rate) {
    CPropertyData<NativeAudioInfo> format;
    format.value.formatTag = 1;
    format.value.channels = 2;
    format.value.samplesPerSec = rate;
    format.value.bitsPerSample = 16;
    return format;
}

TEST(AudioFeatures, WindowDurationFollowsTheFormat) {
    for (uint32_t rate : {8000u, 44100u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        CFeatureBag bag;
        EXPECT_EQ(bag.GetPropertyState(AudioWindowDuration::kTypeId), PropertyState::UNDEFINED);
        EXPECT_EQ(bag.GetValueCount(AudioWindowDuration::kTypeId), 0);
        CPropertyData<NativeAudioInfo> format = AudioFormat(rate);
        // Setting the format is enough to bring the window duration; no Update call stands between
        // this line and the checks.
        ASSERT_TRUE(bag.SetValue(&format));
        EXPECT_EQ(bag.GetPropertyState(NativeAudioInfo::kTypeId), PropertyState::SET);
        EXPECT_EQ(bag.GetPropertyState(AudioWindowDuration::kTypeId), PropertyState::DEFAULT);
        // Durations count 100 ns units, so 300000 / 10000000 gives the 0.030 seconds of the text,
        // whatever the sample rate.
        EXPECT_EQ(bag.Value<AudioWindowDuration>(0).duration, 300000);
        EXPECT_EQ(Text(bag.GetPropertyValueText(AudioWindowDuration::kTypeId)), "0.030 ");
        // The format given from outside stays through later updates.
        ASSERT_TRUE(bag.Update(true));
        EXPECT_EQ(bag.Value<NativeAudioInfo>(0).samplesPerSec, rate);
        EXPECT_EQ(Text(bag.GetPropertyValueText(NativeAudioInfo::kTypeId)),
                  "2 channels / " + std::to_string(rate) + " KHz ");
    }
}

TEST(AudioFeatures, NativeFormatComesOnlyFromOutside) {
    CNativeAudioInfo property;
    property.SetKind(PropertyKind::CONSTANT);
    CPropertyData<NativeAudioInfo> format = AudioFormat(48000);
    EXPECT_TRUE(property.SetValue(&format)) << "no kind checks";
    EXPECT_EQ(property.GetState(), PropertyState::SET);
    CPropertyBag bag;
    // Compute has no source to derive a format from, so it fails and also drops the value set
    // above.
    EXPECT_FALSE(property.Compute(&bag));
    EXPECT_EQ(property.GetState(), PropertyState::UNDEFINED);
    EXPECT_FALSE(property.Compute(nullptr));
    // A data object of another record type is refused.
    CPropertyData<AudioData> other;
    EXPECT_FALSE(property.SetValue(&other));
}

// Levels 1, 2, 3 and 6: the points run from 1.00 to 2.99 and 6 is not quiet.
TEST(AudioFeatures, DensityOfFourLevels) {
    CFeatureBag bag;
    bag.AddLevels({1.0f, 2.0f, 3.0f, 6.0f});
    EXPECT_EQ(bag.GetPropertyState(AudioLevelDensity::kTypeId), PropertyState::UNDEFINED) << "appends do not update";
    bag.Finish();
    ASSERT_EQ(bag.GetPropertyState(AudioLevelDensity::kTypeId), PropertyState::DEFAULT);
    ASSERT_EQ(bag.GetValueCount(AudioLevelDensity::kTypeId), 200);
    EXPECT_EQ(bag.GetElementCount(AudioLevelDensity::kTypeId), 200);
    for (int32_t k = 0; k < 200; ++k) {
        const AudioLevelDensity point = bag.Value<AudioLevelDensity>(k);
        // The points are 0.01 apart: k = 0 gives 1.00, k = 100 gives 2.00 and k = 199 gives 2.99.
        const double x = static_cast<double>(2 * k) / 200.0 + 1.0;
        EXPECT_EQ(point.level, static_cast<float>(x)) << k;
        double sum = 0.0;
        double reference = 0.0;
        for (double q : {1.0, 2.0, 3.0}) {
            // The grouping (-200 * d) * d and the order 1, 2, 3 both affect rounding, and the
            // check below for equal floats relies on them.
            sum += VornMultiZodivEruverter::DensityExp(-200.0 * (x - q) * (x - q));
            reference += std::exp(-200.0 * (x - q) * (x - q));
        }
        EXPECT_EQ(point.density, static_cast<float>(sum)) << k;
        // The tolerance is relative because halfway between two levels the density is only about 2
        // * exp(-50), or 4e-22, where a fixed tolerance would accept anything near zero.
        EXPECT_NEAR(point.density, reference, 1e-6 * reference + 1e-300) << k;
    }
    EXPECT_FLOAT_EQ(bag.Value<AudioLevelDensity>(199).level, 2.99f);
    // At x = 2.00 the neighbours 1 and 3 add only exp(-200) each, which vanishes beside 1.
    EXPECT_EQ(bag.Value<AudioLevelDensity>(100).density, 1.0f);
    EXPECT_EQ(Text(bag.GetPropertyValueText(AudioLevelDensity::kTypeId)), "1.000 1.000 ");
    // The first local minimum lies halfway between 1 and 2.
    const AudioSeparator separator = bag.Value<AudioSeparator>(0);
    // The mean takes in the level 6 that the density leaves out: 12 / 4 = 3, stored as a
    // hundredth, 0.03.
    EXPECT_FLOAT_EQ(separator.meanLevel, 0.03f);
    EXPECT_EQ(separator.separator, static_cast<float>(50.0 / 200.0 * 2 + 1.0));
    EXPECT_EQ(Text(bag.GetPropertyValueText(AudioSeparator::kTypeId)), "0.030 1.500");
}

TEST(AudioFeatures, SilentLevelsGiveNoDensityAndTheMeanAsSeparator) {
    CFeatureBag bag;
    bag.AddLevels({0.0f, 0.0f, 0.0f});
    bag.Finish();
    // Zero levels leave the density without points, yet the separator does not fail with it and
    // reports 0 for both fields.
    EXPECT_EQ(bag.GetPropertyState(AudioLevelDensity::kTypeId), PropertyState::UNDEFINED);
    EXPECT_EQ(bag.GetValueCount(AudioLevelDensity::kTypeId), 0);
    EXPECT_EQ(bag.GetPropertyState(AudioSeparator::kTypeId), PropertyState::DEFAULT);
    EXPECT_EQ(Text(bag.GetPropertyValueText(AudioSeparator::kTypeId)), "0.000 0.000");
}

TEST(AudioFeatures, WithoutLevelsNothingComputes) {
    CFeatureBag bag;
    bag.Finish();
    EXPECT_EQ(bag.GetPropertyState(AudioLevelDensity::kTypeId), PropertyState::UNDEFINED);
    EXPECT_EQ(bag.GetPropertyState(AudioSeparator::kTypeId), PropertyState::UNDEFINED);
    EXPECT_EQ(Text(bag.GetPropertyValueText(AudioSeparator::kTypeId)), "undefined");
    CAudioLevelDensity density;
    CAudioSeparator separator;
    EXPECT_FALSE(density.Compute(nullptr));
    EXPECT_FALSE(density.Compute(&bag));
    // A failed Compute leaves the property pending, while a successful one clears the flag.
    EXPECT_TRUE(density.IsPending());
    EXPECT_FALSE(separator.Compute(&bag));
    EXPECT_TRUE(separator.IsPending());
}

// One quiet level: the density only falls, so the separator is the last point.
TEST(AudioFeatures, FallingDensityGivesTheLastPoint) {
    CFeatureBag bag;
    bag.AddLevels({1.0f, 6.0f});
    bag.Finish();
    const AudioSeparator separator = bag.Value<AudioSeparator>(0);
    // Point k = 199 is 2.99. Equal neighbours do not count as a minimum: from k = 189 on the
    // exponent is below -708 and the density is a flat 0, but the last point is still chosen.
    EXPECT_EQ(separator.separator, static_cast<float>(398.0 / 200.0 + 1.0));
    EXPECT_EQ(separator.separator, bag.Value<AudioLevelDensity>(199).level);
    // Both levels count for the mean: (1 + 6) / 2 = 3.5, stored as 0.035.
    EXPECT_FLOAT_EQ(separator.meanLevel, 0.035f);
}

TEST(AudioFeatures, DensityAndSeparatorComputeOnce) {
    CFeatureBag bag;
    bag.AddLevels({1.0f, 2.0f, 3.0f, 6.0f});
    bag.Finish();
    const AudioLevelDensity first = bag.Value<AudioLevelDensity>(0);
    const AudioSeparator separator = bag.Value<AudioSeparator>(0);

    // New levels later change nothing.
    bag.ResetProperty(MinAudioLevel::kTypeId);
    bag.AddLevels({0.5f, 4.0f});
    bag.Finish();
    EXPECT_EQ(bag.Value<AudioLevelDensity>(0).level, first.level);
    EXPECT_EQ(bag.Value<AudioLevelDensity>(0).density, first.density);
    EXPECT_EQ(bag.Value<AudioSeparator>(0).separator, separator.separator);

    {
        // A new property outside the bag has not computed yet, so it can still read the bag's
        // present levels, unlike the bag's own density.
        CAudioLevelDensity fresh;
        ASSERT_TRUE(fresh.Compute(&bag));
        EXPECT_EQ(fresh.GetCount(), 200);
        EXPECT_FALSE(fresh.IsPending());
        EXPECT_TRUE(fresh.Compute(&bag)) << "the second Compute changes nothing";
        // Appending a second set of points would give 400 here.
        EXPECT_EQ(fresh.GetCount(), 200);
    }

    // A reset empties them without a new computation.
    bag.ResetAll();
    bag.AddLevels({1.0f, 2.0f});
    bag.Finish();
    // ResetAll removes the values but does not make the properties ready to compute again, so
    // fresh levels and a second Finish have no effect.
    EXPECT_EQ(bag.GetPropertyState(AudioLevelDensity::kTypeId), PropertyState::UNDEFINED);
    EXPECT_EQ(bag.GetValueCount(AudioLevelDensity::kTypeId), 0);
    EXPECT_EQ(bag.GetPropertyState(AudioSeparator::kTypeId), PropertyState::UNDEFINED);
}

}  // namespace
}  // namespace VornPropertyBag
