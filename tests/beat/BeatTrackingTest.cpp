// Tempo analysis and beat picking over energy records made in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "beat/BeatTracking.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

// Records every 1024 frames at `rate` with the given energies.
void Fill(CAudioDataContainer& container, const std::vector<double>& energies, uint32_t rate = 44100) {
    container.WaveFormat().samplesPerSec = rate;
    container.WaveFormat().channels = 2;
    // Old records go first, so the container holds just the given energies.
    container.Records().clear();
    for (size_t i = 0; i < energies.size(); ++i) {
        // Multiplies before dividing, so each time is rounded down by less than one unit and the
        // error does not add up. At 44100 Hz record 1 lies at 232199.
        container.Records().push_back({static_cast<int64_t>(i) * 1024 * 10000000 / rate, energies[i], 0.0});
    }
}

// A pulse every `period` records over a loud floor.
std::vector<double> Pulses(size_t count, size_t period) {
    // The floor has to stay above the quiet level, or each gap between pulses would end the loud
    // run. An energy of 0.0006 counts as quiet in the test below, 0.01 does not.
    std::vector<double> energies(count, 0.01);
    for (size_t i = 0; i < count; i += period) energies[i] = 1.0;
    return energies;
}

TEST(AnalyzeTempo, NeedsLoudRunsOfMoreThan1024Records) {
    // The result tells whether an analysis was possible, not whether it found something: 1023
    // records give false, while 1024 records, only 1023 steps, give true with an empty list.
    struct Case {
        const char* name;
        std::vector<double> energies;
        bool result;
    };
    const Case cases[] = {
        {"fewer than 1024 records", std::vector<double>(1023, 1.0), false},
        {"all quiet", std::vector<double>(4000, 0.0006), true},
        {"loud run of 1023 steps", std::vector<double>(1024, 1.0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioDataContainer container;
        Fill(container, c.energies);
        // Starts with three entries to show that the list is emptied on both results.
        std::vector<TempoSegment> segments(3);
        EXPECT_EQ(AnalyzeTempo(container, segments), c.result);
        EXPECT_TRUE(segments.empty());
    }
}

TEST(AnalyzeTempo, RunOfExactly1024StepsHasNoWindowAndTakesTheLowestBin) {
    CAudioDataContainer container;
    std::vector<double> energies(2000, 0.0);
    // Both ends are included: 1025 loud records with 1024 steps between them.
    for (size_t i = 100; i <= 1124; ++i) energies[i] = 1.0;
    Fill(container, energies);
    std::vector<TempoSegment> segments;
    ASSERT_TRUE(AnalyzeTempo(container, segments));
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].bin, 7);  // at 44.1 kHz the bins run from 7 to 99
    EXPECT_EQ(segments[0].start, container.Records()[100].time);
    EXPECT_EQ(segments[0].end, container.Records()[1124].time);
    const double dt = (container.Records()[1].time - container.Records()[0].time) / 1e7;
    // The spacing is about 0.02322 s, so bin 7 is 420 / 23.78, about 17.7 beats per minute.
    EXPECT_FLOAT_EQ(segments[0].tempo, static_cast<float>(7 * 60.0 / (dt * 1024.0)));
}

TEST(AnalyzeTempo, SteadyPulsesGiveOneSegmentAtTheirRate) {
    CAudioDataContainer container;
    Fill(container, Pulses(6000, 32));  // 1024 / 32 = bin 32 and its multiples
    std::vector<TempoSegment> segments;
    ASSERT_TRUE(AnalyzeTempo(container, segments));
    ASSERT_EQ(segments.size(), 1u);
    // The multiples 64 and 96 are in the searched range too; the lowest has to win, or the tempo
    // would come out doubled or tripled.
    EXPECT_EQ(segments[0].bin, 32);
    EXPECT_EQ(segments[0].start, 0);
    EXPECT_EQ(segments[0].end, container.Records().back().time);
}

TEST(AnalyzeTempo, EachLoudRunIsAnalysedOnItsOwn) {
    CAudioDataContainer container;
    std::vector<double> energies = Pulses(3000, 32);
    const std::vector<double> second = Pulses(3000, 16);
    // A single silent record at index 3000 parts the two runs: the first ends at 2999, the second
    // starts at 3001. Pulses 16 records apart give bin 1024 / 16 = 64 there.
    energies.push_back(0.0);
    energies.insert(energies.end(), second.begin(), second.end());
    Fill(container, energies);
    std::vector<TempoSegment> segments;
    ASSERT_TRUE(AnalyzeTempo(container, segments));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].bin, 32);
    EXPECT_EQ(segments[0].end, container.Records()[2999].time);
    EXPECT_EQ(segments[1].bin, 64);
    EXPECT_EQ(segments[1].start, container.Records()[3001].time);
}

TEST(AnalyzeTempo, RecordTimesThatDoNotAdvanceGiveNoSegment) {
    CAudioDataContainer container;
    Fill(container, Pulses(3000, 32));
    // Makes the step between the first two records zero. A tempo is worked out by dividing by such
    // a step, so the analysis has to give up.
    container.Records()[1].time = container.Records()[0].time;
    std::vector<TempoSegment> segments;
    EXPECT_FALSE(AnalyzeTempo(container, segments));
    EXPECT_TRUE(segments.empty());
}

TEST(AnalyzeTempo, LowSampleRatesKeepTheBinsInsideTheSpectrum) {
    // At 1 kHz a record lasts 1.024 s and 250 beats per minute would be bin
    // 4370: the search stops at the last bin.
    CAudioDataContainer container;
    Fill(container, Pulses(3000, 4), 1000);
    std::vector<TempoSegment> segments;
    ASSERT_TRUE(AnalyzeTempo(container, segments));
    ASSERT_FALSE(segments.empty());
    // Holds for each segment found, whatever its bin: none may reach 1024.
    for (const TempoSegment& segment : segments) EXPECT_LT(segment.bin, 1024);
}

TEST(PickBeats, WithoutAMeanWindowThereIsNoBeat) {
    struct Case {
        const char* name;
        size_t records;
        uint32_t rate;
    };
    // The window of 86 records at 44100 Hz matches 2 * 44100 / 1024 rounded down; the same sum for
    // 511 Hz gives 0. The other two rows have too few records.
    const Case cases[] = {{"four records", 4, 44100}, {"511 samples per second", 100, 511}, {"no record", 0, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioDataContainer container;
        Fill(container, Pulses(c.records, 3), c.rate);
        // Prefilled, so an early return that forgot to clear the list would be seen.
        std::vector<Beat> beats(2);
        PickBeats(container, 0.5, beats);
        EXPECT_TRUE(beats.empty());
        for (const EnergyRecord& record : container.Records()) EXPECT_EQ(record.localMean, 0.0);
    }
}

TEST(PickBeats, LocalMeanIsTheAverageOfTheWindowAroundTheRecord) {
    CAudioDataContainer container;
    std::vector<double> energies(200);
    for (size_t i = 0; i < energies.size(); ++i) energies[i] = static_cast<double>(i);
    Fill(container, energies);  // W = 86
    std::vector<Beat> beats;
    PickBeats(container, 0.0, beats);
    const std::vector<EnergyRecord>& records = container.Records();
    // At the edges the window is shifted inwards, not shortened: all three ranges hold 86 records.
    // In the middle it takes 43 records before the current one and 42 after it.
    EXPECT_DOUBLE_EQ(records[0].localMean, 42.5);     // records 0 .. 85
    EXPECT_DOUBLE_EQ(records[100].localMean, 99.5);   // 57 .. 142
    EXPECT_DOUBLE_EQ(records[199].localMean, 156.5);  // 114 .. 199
}

TEST(PickBeats, SensitivityRaisesTheThresholdToItsSquare) {
    struct Case {
        double peak;
        double sensitivity;
        size_t beats;
    };
    // The mean around the peak is (85 + peak) / 86.
    const Case cases[] = {{3.0, 0.0, 1}, {3.0, 1.0, 0}, {5.0, 1.0, 1}, {1.0, 0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.peak << " at " << c.sensitivity);
        CAudioDataContainer container;
        std::vector<double> energies(300, 1.0);
        energies[150] = c.peak;
        Fill(container, energies);
        std::vector<Beat> beats;
        PickBeats(container, c.sensitivity, beats);
        // Ends the test on a wrong count, as beats[0] is read next.
        ASSERT_EQ(beats.size(), c.beats);
        if (c.beats == 1) {
            EXPECT_EQ(beats[0].time, container.Records()[150].time);
            EXPECT_EQ(beats[0].strength, static_cast<float>(c.peak));
        }
    }
}

TEST(PickBeats, RunOfCandidatesGivesOneBeatAtItsFirstStrongestRecord) {
    CAudioDataContainer container;
    std::vector<double> energies(300, 1.0);
    // Records 100 to 103 all lie above the local mean and form one run. 101 and 102 are equally
    // strong, and the earlier one gives the time.
    energies[100] = 5.0;
    energies[101] = 9.0;
    energies[102] = 9.0;
    energies[103] = 6.0;
    Fill(container, energies);
    std::vector<Beat> beats;
    PickBeats(container, 0.0, beats);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].time, container.Records()[101].time);
    EXPECT_EQ(beats[0].strength, 9.0f);
}

TEST(PickBeats, BeatsAreMoreThanATenthOfASecondApart) {
    // A pulse every other record (46 ms at 44.1 kHz): after a beat, the next
    // two pulses fall within 0.1 s and only the third counts.
    CAudioDataContainer container;
    // Four records are 928798 units, still within the limit of 1000000; six are 1393197, so the
    // third pulse is the next beat.
    Fill(container, Pulses(400, 2));
    std::vector<Beat> beats;
    PickBeats(container, 0.0, beats);
    ASSERT_GT(beats.size(), 10u);
    for (size_t i = 1; i < beats.size(); ++i) {
        EXPECT_GT(beats[i].time - beats[i - 1].time, 1000000);
        // The tolerance covers the record times, which Fill rounds down to whole units.
        EXPECT_NEAR(static_cast<double>(beats[i].time - beats[i - 1].time), 6 * 1024 * 1e7 / 44100, 2.0);
    }
}

TEST(PickBeats, PendingPeakAtTheEndIsKept) {
    CAudioDataContainer container;
    std::vector<double> energies(100, 1.0);
    // The peak is the very last record, so no quieter one follows to close the run; the beat has
    // to be stored after the loop over the records.
    energies[99] = 10.0;
    Fill(container, energies);
    std::vector<Beat> beats;
    PickBeats(container, 0.5, beats);
    ASSERT_EQ(beats.size(), 1u);
    EXPECT_EQ(beats[0].time, container.Records()[99].time);
}

}  // namespace
}  // namespace VornTest
