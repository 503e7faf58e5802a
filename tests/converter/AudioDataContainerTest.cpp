// The audio data container reading synthetic sources of the test library.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "converter/AudioDataContainer.h"
#include "tests/support/Capture.h"
#include "tests/support/CodecFolder.h"
#include "tests/support/FakeSource.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;
using VornTestCodec::Observations;
using VornTestCodec::Signal;
using VornTestCodec::SourceDescription;

// Times count units of 100 ns, so one second is ten million of them.
constexpr int64_t kSecond = 10000000;
constexpr double kPi = 3.14159265358979323846;

// The number of records a reading of this many frames must give. Every fourth frame is kept,
// starting with the first, hence the rounding up; a record needs 1024 kept frames and the next one
// starts 256 later. For 48000 frames, 12000 are kept and (12000 - 1024) / 256 + 1 is 43.
int64_t ExpectedRecords(int64_t frames) {
    const int64_t decimated = (frames + 3) / 4;
    return decimated < 1024 ? 0 : (decimated - 1024) / 256 + 1;
}

// Energy of record r computed directly: every fourth frame from the start,
// Hamming-windowed, bins 384 to 639 of a plain DFT.
double DirectEnergy(const SourceDescription& description, int64_t record) {
    const VornTestCodec::SignalGenerator signal(description);
    std::vector<std::complex<double>> x(1024);
    for (int j = 0; j < 1024; ++j) {
        // Record r starts 256 * r kept frames in, which is 1024 * r source frames; neighbouring
        // records therefore share three quarters of their frames.
        const int64_t frame = 4 * (256 * record + j);
        const double left = signal.ValueAt(frame, 0) / 32768.0;
        // A mono source supplies its single channel for both parts, so its energy is on the same
        // scale as that of a stereo source with equal channels.
        const double right = signal.ValueAt(frame, description.channels > 1 ? 1 : 0) / 32768.0;
        // At j = 0 the cosine is 1 and the formula comes to 0.54 - 0.46, the 0.08 written out
        // here.
        const double w = j == 0 ? 0.08 : 0.54 - 0.46 * std::cos(2.0 * kPi * j / 1023.0);
        // Left goes into the real part and right into the imaginary part, so one transform covers
        // both channels.
        x[j] = {left * w, right * w};
    }
    double energy = 0.0;
    // The 256 bins lie around the middle bin 512. At 48000 Hz the kept frames run at 12000 Hz, so
    // bin 384 is 4500 Hz and bin 512 is 6000 Hz; the bins above it are the negative frequencies,
    // needed because the input is complex.
    for (int k = 384; k <= 639; ++k) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < 1024; ++n) sum += x[n] * std::polar(1.0, -2.0 * kPi * k * n / 1024.0);
        energy += std::norm(sum);
    }
    return energy;
}

// Points the registry at the "pcm" test codec and describes a one-second source that records in
// observations what is done to it. Tests change the description and then call Parse, which may run
// several times on the same container.
class AudioDataContainerTest : public ::testing::Test {
protected:
    AudioDataContainerTest() : folder(CodecFolder("pcm")) {
        // The description keeps a pointer to the member, so tests can reset the observations by
        // assignment without linking them again.
        description.observations = &observations;
        description.seconds = 1.0;
    }

    // An end of 0 reads to the end of the source. The option 0x55AA is an arbitrary pattern that
    // must reach the codec unchanged.
    IZulError* Parse(int64_t start = 0, int64_t end = 0, IProgressCallback* progress = nullptr) {
        return container.ParseSource(&description, 0x55AA, start, end, progress);
    }

    // Members are destroyed in reverse order: the container goes first, while the description, the
    // observations and the registry entry still exist.
    RegistryFolder folder;
    Observations observations;
    SourceDescription description;
    CAudioDataContainer container;
};

TEST_F(AudioDataContainerTest, RecordsHoldTheBandEnergyOfEveryFourthFrame) {
    struct Case {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        int32_t framesPerSample;  // not a multiple of 4 in one case
    };
    // 1001 leaves a remainder of 1 when divided by 4, so the position of the next kept frame
    // differs from sample to sample and has to be carried over between them.
    const Case cases[] = {{"mono", 1, 48000, 4096}, {"stereo", 2, 44100, 4096}, {"odd samples", 2, 22050, 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        description.signal = Signal::Noise;
        description.channels = c.channels;
        description.sampleRate = c.rate;
        description.framesPerSample = c.framesPerSample;
        ASSERT_EQ(Describe(Parse()), "ok");
        const int64_t frames = c.rate;  // one second
        const std::vector<EnergyRecord>& records = container.Records();
        ASSERT_EQ(static_cast<int64_t>(records.size()), ExpectedRecords(frames));
        // The second record checks the step between records, and the last one checks that no drift
        // builds up over the whole reading.
        for (int64_t r : {int64_t{0}, int64_t{1}, static_cast<int64_t>(records.size()) - 1}) {
            SCOPED_TRACE(r);
            const double direct = DirectEnergy(description, r);
            EXPECT_NEAR(records[r].energy, direct, direct * 1e-4);
            // The frame that completes the record, less 3072 frames.
            EXPECT_NEAR(static_cast<double>(records[r].time), (1020.0 + 1024.0 * r) * kSecond / c.rate, 2.0);
            // Parsing fills in only time and energy; the local mean is still zero at this point.
            EXPECT_EQ(records[r].localMean, 0.0);
        }
        EXPECT_EQ(container.GetWaveFormat().channels, c.channels);
        EXPECT_EQ(container.GetWaveFormat().samplesPerSec, c.rate);
    }
}

TEST_F(AudioDataContainerTest, SilenceGivesZeroEnergy) {
    description.signal = Signal::Silence;
    ASSERT_EQ(Describe(Parse()), "ok");
    // Without this check an empty result would pass, because the loop below would compare nothing.
    ASSERT_FALSE(container.Records().empty());
    for (const EnergyRecord& record : container.Records()) EXPECT_EQ(record.energy, 0.0);
}

TEST_F(AudioDataContainerTest, SourceIsOpenedWithTheOptionSeekedStoppedAndReleased) {
    // Reads from 0.25 s to 0.75 s, which is 24000 frames. The sixth sample starts 20480 frames in
    // and is read whole; the seventh would start at 24576, past the end. The 24576 frames read
    // give 21 records.
    ASSERT_EQ(Describe(Parse(2500000, 7500000)), "ok");
    EXPECT_EQ(observations.sourcesOpened, 1);
    EXPECT_EQ(observations.option, 0x55AAu);
    EXPECT_EQ(observations.seekCalls, 1);
    EXPECT_EQ(observations.seekPosition, 2500000);
    EXPECT_EQ(observations.stopCalls, 1);
    // Everything the codec handed out has been released by the time Parse returns, although the
    // container itself lives on.
    EXPECT_EQ(observations.liveObjects, 0);
    // Half a second: whole samples of 4096 frames up to the one that starts
    // at or before the end. Times are absolute.
    EXPECT_EQ(static_cast<int64_t>(container.Records().size()), ExpectedRecords(6 * 4096));
    // The last frame of record 0 is frame 4092; less 3072 that is 1020, or 212500 units at 48000
    // Hz. With the start added, the time is 2712500, so times count from the beginning of the
    // source and not from the seek position.
    EXPECT_NEAR(static_cast<double>(container.Records()[0].time), 2500000 + 1020.0 * kSecond / 48000, 2.0);
    // The duration is that of the whole source, not of the half second that was read.
    EXPECT_EQ(container.GetDuration(), kSecond);
    EXPECT_NE(container.Tool().Manager(), nullptr);
}

TEST_F(AudioDataContainerTest, FirstRecordNeeds4093Frames) {
    for (int64_t frames : {4092, 4093}) {
        SCOPED_TRACE(frames);
        description.contentFrames = frames;
        description.framesPerSample = 1000;
        ASSERT_EQ(Describe(Parse()), "ok");
        // A record's last kept frame has index 4 * 1023 = 4092, so 4093 frames are needed. The
        // subtraction gives the expected count directly: 0 for 4092 frames and 1 for 4093.
        EXPECT_EQ(static_cast<int64_t>(container.Records().size()), frames - 4092);
    }
}

TEST_F(AudioDataContainerTest, EndBeyondTheDurationIsOfferedToTheGraphFirst) {
    description.seconds = 2.0;
    // The source holds two seconds but first reports one, so a requested end of three seconds lies
    // beyond the reported duration and the container tries to move the end time in the graph.
    description.reportedSeconds = 1.0;
    DebugCapture debug;
    ASSERT_EQ(Describe(Parse(0, 3 * kSecond)), "ok");
    EXPECT_EQ(observations.endTimeSet, 3 * kSecond);
    EXPECT_EQ(observations.connectCalls, 1);
    // The duration is read again after the graph is reconnected: it becomes the two seconds
    // actually there, not the three asked for.
    EXPECT_EQ(container.GetDuration(), 2 * kSecond);
    EXPECT_EQ(static_cast<int64_t>(container.Records().size()), ExpectedRecords(96000));
    EXPECT_EQ(debug.Messages(), std::vector<std::string>{"found brel source filter \n"});
    EXPECT_EQ(observations.liveObjects, 0);
}

// None of these failures makes Parse fail. What matters is whether the end time had already been
// moved when the step failed: if so, two seconds are read, otherwise the one second first
// reported.
TEST_F(AudioDataContainerTest, GraphFailuresLeaveTheDurationAndAreReportedToTheDebugger) {
    using namespace VornTestCodec;
    const std::string found = "found brel source filter \n";
    struct Case {
        uint32_t fault;
        std::vector<std::string> messages;
        bool extended;  // the end time was moved before the failure
    };
    const Case cases[] = {
        {kNoGraph, {"cannot get interface \n"}, false},
        {kFailEnumFilters, {"cannot get filter enumerator \n"}, false},
        {kNoSourceFilter, {"cannot find brel source filter \n"}, false},
        {kFailEnumPins, {found}, false},
        {kFailConnectedTo, {found, "cannot get connected filter \n"}, false},
        {kNoEndTimeInterface, {found, "cannot get interface \n"}, false},
        {kFailDisconnect, {found, "cannot disconnect pins \n"}, false},
        {kFailSetEndTime, {found}, false},
        {kFailConnect, {found, "cannot connect pins.. \n"}, true},
        {kNoMediaSeeking, {found, "cannot find seek interface.. \n"}, true},
    };
    description.seconds = 2.0;
    description.reportedSeconds = 1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        description.faults = c.fault;
        // A new capture for each case keeps the messages of earlier cases out of the comparison.
        DebugCapture debug;
        ASSERT_EQ(Describe(Parse(0, 3 * kSecond)), "ok");
        EXPECT_EQ(debug.Messages(), c.messages);
        EXPECT_EQ(container.GetDuration(), (c.extended ? 2 : 1) * kSecond);
        EXPECT_EQ(static_cast<int64_t>(container.Records().size()), ExpectedRecords(c.extended ? 96000 : 48000));
        EXPECT_EQ(observations.liveObjects, 0);
    }
}

// A refused parse must leave the container as the last successful one left it. The records may
// therefore be replaced only once the arguments, the format and the seek have all been accepted.
TEST_F(AudioDataContainerTest, RefusalsKeepTheRecordsOfTheEarlierParse) {
    using namespace VornTestCodec;
    ASSERT_EQ(Describe(Parse()), "ok");
    const size_t earlier = container.Records().size();
    ASSERT_GT(earlier, 0u);
    const std::string extractor = "1 CMediaInfoExtractor::ParseSource: ";
    struct Case {
        uint32_t fault;
        int64_t start;
        int64_t end;
        std::string error;
        // True just for the case where Seek itself fails; the others are refused before the source
        // is positioned.
        bool seeks;
    };
    const Case cases[] = {
        {0, -1, 0, extractor + "invalid starttime", false},
        {0, kSecond, 0, extractor + "invalid start/end time", false},
        {0, 5000000, 5000000, extractor + "invalid start/end time", false},
        {kCompressed, 0, 0, extractor + "uncompressed data needed", false},
        {kNoMediaType, 0, 0, extractor + "cannot get media type", false},
        {kVideoMediaType, 0, 0, extractor + "invalid media type", false},
        {kZeroChannels, 0, 0, extractor + "invalid wave format", false},
        {kFailOpen, 0, 0, "14 TestCodec::OpenSource: test codec failure", false},
        {kOpenWithoutSource, 0, 0, "14 CAudioDataContainer::ParseSource: cannot open source", false},
        {kFailWaveFormat, 0, 0, "14 TestCodec::GetWaveFormat: test codec failure", false},
        {kFailSeek, 0, 0, "14 TestCodec::Seek: test codec failure", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        observations = Observations();
        description.faults = c.fault;
        EXPECT_EQ(Describe(Parse(c.start, c.end)), c.error);
        EXPECT_EQ(container.Records().size(), earlier);
        EXPECT_EQ(observations.seekCalls, c.seeks ? 1 : 0);
        // Stop is not called even after a failed Seek, because no reading has begun by then.
        EXPECT_EQ(observations.stopCalls, 0);
        EXPECT_EQ(observations.liveObjects, 0);
    }
}

// Rates and channel counts beyond the bounds of VornMedia.h are refused
// before the reading (and its buffers) begins.
TEST_F(AudioDataContainerTest, FormatsBeyondTheBoundsAreRefused) {
    // Each row has one value out of bounds and one that is acceptable, so a refusal can be put
    // down to that value. Both are set in each round, as the description keeps its values between
    // rounds.
    const struct {
        uint32_t rate;
        uint16_t channels;
    } formats[] = {{768001, 2}, {4294967295u, 2}, {48000, 65}};
    for (const auto& format : formats) {
        SCOPED_TRACE(std::to_string(format.rate) + " Hz, " + std::to_string(format.channels));
        observations = Observations();
        description.sampleRate = format.rate;
        description.channels = format.channels;
        EXPECT_EQ(Describe(Parse()), "1 CMediaInfoExtractor::ParseSource: invalid wave format");
        EXPECT_EQ(observations.seekCalls, 0);
        EXPECT_EQ(observations.liveObjects, 0);
    }
}

TEST_F(AudioDataContainerTest, LibraryFaultsAreExternalFailures) {
    struct Case {
        const char* folder;  // null: no registry entry
        std::string error;
    };
    const Case cases[] = {
        {nullptr, "14 CAudioDataContainer::ParseSource: cannot initialize ConTool"},
        {"version278", "14 CAudioDataContainer::ParseSource: cannot initialize ConTool"},
        {"noex5", "14 CAudioDataContainer::ParseSource: Cannot get convert Manager Ex5 interface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The fixture has already set a codec folder, so the entry is removed first; otherwise the
        // case without a folder would find the working codec.
        VornPlatform::DeleteMachineKey(CodecKey());
        if (c.folder) RegistryFolder::SetString(CodecFolder(c.folder));
        EXPECT_EQ(Describe(Parse()), c.error);
        // The library is checked before the source is touched, so the source stays unopened in all
        // three cases.
        EXPECT_EQ(observations.sourcesOpened, 0);
    }
}

TEST_F(AudioDataContainerTest, SamplesBeforeTheSeekPositionAreSkippedWithoutCountingFrames) {
    description.signal = Signal::Noise;
    ASSERT_EQ(Describe(Parse(kSecond / 4)), "ok");
    // A copy is needed because Records returns a reference to the container's own vector, which
    // the second Parse fills again.
    const std::vector<EnergyRecord> plain = container.Records();
    // The source now delivers two whole samples that lie before the seek position. If their frames
    // were counted, the choice of every fourth frame and the record times would shift.
    description.leadInFrames = 2 * description.framesPerSample;
    ASSERT_EQ(Describe(Parse(kSecond / 4)), "ok");
    ASSERT_EQ(container.Records().size(), plain.size());
    for (size_t r = 0; r < plain.size(); ++r) {
        // Exact comparison is right here: after the skip the same frames go through the same
        // arithmetic.
        EXPECT_EQ(container.Records()[r].time, plain[r].time);
        EXPECT_EQ(container.Records()[r].energy, plain[r].energy);
    }
}

TEST_F(AudioDataContainerTest, SampleThatCannotBeReadEndsTheReading) {
    // Its error object is released; the records of the samples before it stay.
    description.failingSample = 6;
    for (uint32_t fault : {VornTestCodec::kFailSampleTime, VornTestCodec::kFailSampleData}) {
        SCOPED_TRACE(fault);
        observations = Observations();
        description.faults = fault;
        ASSERT_EQ(Describe(Parse()), "ok");
        // Samples are numbered from 0, so failing sample 6 is the seventh delivered, and only the
        // six before it contribute frames.
        EXPECT_EQ(observations.samplesDelivered, 7);
        EXPECT_EQ(static_cast<int64_t>(container.Records().size()), ExpectedRecords(6 * 4096));
        EXPECT_EQ(observations.stopCalls, 1);
        EXPECT_EQ(observations.liveObjects, 0);
    }
}

TEST_F(AudioDataContainerTest, ProgressIsReportedInPercent) {
    description.seconds = 2.0;
    description.framesPerSample = 4800;  // 20 samples
    RecordingProgress progress;
    ASSERT_EQ(Describe(Parse(0, 0, &progress)), "ok");
    // The query at the end of the source brings no report, so there is one query more than there
    // are reports.
    EXPECT_EQ(progress.queries, 21);  // each sample and the end
    ASSERT_EQ(progress.reports.size(), 20u);
    for (size_t i = 0; i < progress.reports.size(); ++i) {
        const RecordingProgress::Report& report = progress.reports[i];
        // A report gives the start of its sample: 4800 frames are 0.1 s of 2 s, or 5 percent. The
        // first report is 0 and the last 95; 100 is not reported.
        EXPECT_EQ(report.position, static_cast<int32_t>(i * 5));
        EXPECT_EQ(report.range, 100);
        EXPECT_DOUBLE_EQ(report.fraction, i * 5 / 100.0);
        EXPECT_EQ(report.total, 0.0);
        EXPECT_EQ(report.remaining, 0.0);
    }
}

TEST_F(AudioDataContainerTest, UserBreakStopsReadingAndKeepsWhatWasRead) {
    description.seconds = 2.0;
    description.framesPerSample = 4800;
    // breakAt is the number of the progress query that answers with a break; samples is how many
    // the source has delivered by then.
    struct Case {
        int breakAt;
        size_t samples;
    };
    // After the fifth sample, during the last one, and at the end of the source.
    const Case cases[] = {{5, 5}, {20, 20}, {21, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakAt);
        observations = Observations();
        RecordingProgress progress(c.breakAt);
        EXPECT_EQ(Describe(Parse(0, 0, &progress)), "15 CMediaInfoExtractor::ParseSource: user break");
        EXPECT_EQ(observations.samplesDelivered, static_cast<int32_t>(c.samples));
        // The sample whose query breaks the reading still counts. Breaking at the fifth keeps 5 *
        // 4800 = 24000 frames, which give 20 records.
        EXPECT_EQ(static_cast<int64_t>(container.Records().size()), ExpectedRecords(c.samples * 4800));
        // Unlike a refusal before the reading, a break comes after it has started, so the source
        // has to be stopped.
        EXPECT_EQ(observations.stopCalls, 1);
        EXPECT_EQ(observations.liveObjects, 0);
    }
}

TEST_F(AudioDataContainerTest, FirstSampleAtTheEndReportsZeroPercent) {
    // One frame is 1000 units; the first sample starts ten frames after the
    // seek position, exactly at the end of the range.
    description.sampleRate = 10000;
    // A negative lead-in puts the first sample after the seek position instead of before it.
    description.leadInFrames = -10;
    RecordingProgress progress;
    ASSERT_EQ(Describe(Parse(0, 10000, &progress)), "ok");
    ASSERT_EQ(progress.reports.size(), 1u);
    // No time is left between this sample and the end of the range, yet the report is 0 percent
    // rather than the result of a division by zero.
    EXPECT_EQ(progress.reports[0].position, 0);
    // A sample that starts exactly at the end is still read; the second one starts beyond it,
    // which ends the reading without another report.
    EXPECT_EQ(observations.samplesDelivered, 2);
}

}  // namespace
}  // namespace VornTest
