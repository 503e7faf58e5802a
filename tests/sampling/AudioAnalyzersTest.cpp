// The audio sample analyzers: refusals and lifecycle, window sizes, and the
// minimum audio level against a direct reference computation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/support/AllocationFailure.h"
#include "tests/support/AnalyzerBag.h"
#include "sampling/AudioDataAnalyzer.h"
#include "features/AudioData.h"
#include "features/MinAudioLevel.h"
#include "tests/support/Capture.h"
#include "sampling/MinAudioLevelAnalyzer.h"
#include "features/NativeAudioInfo.h"

namespace VornTest {
namespace {

using namespace VornMultiZodivEruverter;

// The analyzers take plain bytes and a length in bytes, so a 16-bit value counts as two. The
// pointer is borrowed from the vector, which must outlive its use.
const uint8_t* Bytes(const std::vector<int16_t>& pcm) { return reinterpret_cast<const uint8_t*>(pcm.data()); }
int32_t ByteCount(const std::vector<int16_t>& pcm) { return static_cast<int32_t>(pcm.size() * sizeof(int16_t)); }

// AddRef brings the new analyzer's count to 1, so the caller owns one reference and a single
// Release ends it, as the 0 returned in the next test shows.
template <class Analyzer>
Analyzer* Make(IVornConfigurablePropertyBag* bag) {
    Analyzer* analyzer = new Analyzer(bag);
    analyzer->AddRef();
    return analyzer;
}

TEST(AudioAnalyzers, RefuseWithoutBagAndQueries) {
    const std::vector<int16_t> pcm(64, 100);
    CSampleAnalyzer* analyzers[] = {Make<CMinAudioLevelAnalyzer>(nullptr), Make<CAudioDataAnalyzer>(nullptr)};
    for (CSampleAnalyzer* analyzer : analyzers) {
        // Without a bag even End fails, unlike End on an analyzer that has a bag but is not
        // running, which returns kSOk further down.
        EXPECT_EQ(analyzer->Begin(), VornCom::kEUnexpected);
        EXPECT_EQ(analyzer->End(), VornCom::kEUnexpected);
        EXPECT_EQ(analyzer->ProcessSample(Bytes(pcm), ByteCount(pcm), 0, 1), VornCom::kEUnexpected);
        int marker = 0;
        void* out = &marker;
        EXPECT_EQ(analyzer->QueryInterface(VornCom::IID_IUnknown, nullptr), VornCom::kEInvalidArg);
        EXPECT_EQ(analyzer->QueryInterface(VornCom::IID_IUnknown, &out), VornCom::kENoInterface);
        EXPECT_EQ(out, &marker);
        EXPECT_EQ(analyzer->Release(), 0u);
    }
}

// Samples are refused, nothing appended, before Begin, after a failed Begin
// (no format; a format of 0 channels) and after End.
TEST(AudioAnalyzers, SamplesOutsideARunAreRefused) {
    const std::vector<int16_t> pcm(4096, 1000);
    AnalyzerBag bag;
    CSampleAnalyzer* minLevel = Make<CMinAudioLevelAnalyzer>(&bag);
    CSampleAnalyzer* data = Make<CAudioDataAnalyzer>(&bag);
    // Checks both halves of a refusal, the result and the untouched lists. It works after the
    // successful run too, since that run gets no samples and so adds no record.
    auto expectRefused = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(minLevel->ProcessSample(Bytes(pcm), ByteCount(pcm), 0, 1), VornCom::kEUnexpected);
        EXPECT_EQ(data->ProcessSample(Bytes(pcm), ByteCount(pcm), 0, 1), VornCom::kEUnexpected);
        EXPECT_EQ(bag.Count<MinAudioLevel>(), 0);
        EXPECT_EQ(bag.Count<AudioData>(), 0);
    };
    expectRefused("never begun");
    EXPECT_EQ(minLevel->Begin(), VornCom::kEUnexpected);
    EXPECT_EQ(data->Begin(), VornCom::kEUnexpected);
    expectRefused("no format");
    bag.SetAudioFormat(0, 48000);
    EXPECT_EQ(minLevel->Begin(), VornCom::kEUnexpected);
    EXPECT_EQ(data->Begin(), VornCom::kEUnexpected);
    expectRefused("0 channels");
    bag.SetAudioFormat(1, 48000);
    ASSERT_EQ(minLevel->Begin(), VornCom::kSOk);
    ASSERT_EQ(data->Begin(), VornCom::kSOk);
    EXPECT_EQ(minLevel->End(), VornCom::kSOk);
    EXPECT_EQ(data->End(), VornCom::kSOk);
    expectRefused("after End");
    EXPECT_EQ(minLevel->End(), VornCom::kSOk);
    EXPECT_EQ(data->End(), VornCom::kSOk);
    minLevel->Release();
    data->Release();
}

struct WindowCase {
    const char* name;
    uint32_t rate;
    int64_t duration;
    HResult result;
    // Expected trace text. It also tells how far Begin got: the window line is written before the
    // ring size is settled, so a failing case has one line or none.
    const char* trace;
};

TEST(MinAudioLevelAnalyzer, WindowAndRingSizes) {
    // The window is rate x duration / 10000000 frames, rounded up to a multiple of 16: 44100 x
    // 5000000 gives 22050, which becomes 22064. The ring takes the smallest power of two that
    // holds it, 32768 here, while a window of 1024 fits a ring of 1024. The duration 0xFFFFFFFF is
    // positive in 64 bits, but its low 32 bits read as signed are -1, so the window is 0. At
    // 5000100 Hz the window of 1073763312 exceeds 2^30 = 1073741824, and Begin gives up before the
    // buffer line.
    const WindowCase cases[] = {
        {"44.1 kHz, 0.5 s", 44100, 5000000, VornCom::kSOk, "window size : 22064 \nbuffer size : 32768 \n"},
        {"48 kHz, 0.5 s", 48000, 5000000, VornCom::kSOk, "window size : 24000 \nbuffer size : 32768 \n"},
        {"ring of exactly W", 16000, 640000, VornCom::kSOk, "window size : 1024 \nbuffer size : 1024 \n"},
        {"zero duration", 48000, 0, VornCom::kEUnexpected, "window size : 0 \n"},
        {"zero rate", 0, 300000, VornCom::kEUnexpected, "window size : 0 \n"},
        {"negative low 32 bits", 48000, 0xFFFFFFFFll, VornCom::kEUnexpected, "window size : 0 \n"},
        {"ring beyond 2^30 entries", 5000100, INT32_MAX, VornCom::kEOutOfMemory, "window size : 1073763312 \n"},
        {"window beyond 32 bits", 0xFFFFFFFFu, INT32_MAX, VornCom::kEOutOfMemory, ""},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyzerBag bag;
        bag.SetAudioFormat(1, c.rate);
        bag.SetWindow(c.duration);
        CMinAudioLevelAnalyzer* analyzer = Make<CMinAudioLevelAnalyzer>(&bag);
        TraceCapture trace;
        EXPECT_EQ(analyzer->Begin(), c.result);
        EXPECT_EQ(trace.Text(), c.trace);
        EXPECT_EQ(analyzer->IsRunning(), c.result == VornCom::kSOk);
        analyzer->Release();
    }
}

TEST(MinAudioLevelAnalyzer, RingAllocationFailure) {
    AnalyzerBag bag;
    bag.SetAudioFormat(2, 8000);
    bag.SetWindow(300000);  // W = 240, a ring of 256 values
    CMinAudioLevelAnalyzer* analyzer = Make<CMinAudioLevelAnalyzer>(&bag);
    TraceCapture quiet;
    {
        // The ring keeps one 32-bit entry per frame, not per channel, so 256 entries suffice for
        // stereo. Leaving the block ends the forced failure, so the later Begin succeeds on the
        // same analyzer.
        ScopedNothrowFailure failure(256 * sizeof(uint32_t));
        EXPECT_EQ(analyzer->Begin(), VornCom::kEOutOfMemory);
        EXPECT_EQ(failure.Refused(), 1);
    }
    const std::vector<int16_t> pcm(2048, 100);
    EXPECT_EQ(analyzer->ProcessSample(Bytes(pcm), ByteCount(pcm), 0, 1), VornCom::kEUnexpected);
    EXPECT_EQ(analyzer->Begin(), VornCom::kSOk);
    analyzer->Release();
}

// The direct computation: for every frame k >= W the energy of the W frames
// ending at k; blocks of W positions; the earliest of equal minima.
std::vector<MinAudioLevel> ReferenceLevels(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                                           int64_t duration, int32_t w, const std::vector<size_t>& bufferFrames) {
    std::vector<int64_t> q;
    std::vector<int64_t> time;
    size_t frame = 0;
    for (size_t frames : bufferFrames) {
        // Start time of the buffer, rounded down. The test passes the same expression to
        // ProcessSample, so both sides start from an identical time.
        const int64_t t0 = static_cast<int64_t>(frame) * 10000000 / rate;
        for (size_t f = 0; f < frames; ++f, ++frame) {
            const int64_t x = pcm[frame * channels];
            q.push_back(x * x);
            // The time is counted in interleaved values, not frames, with the division by channels
            // done first. For frame 3 of a stereo buffer at 8000 Hz, i is 6 and the offset is 6 x
            // 5000000 / 8000 = 3750. Half the duration is then taken off to point at the window's
            // middle. Reordering the divisions could change the rounding.
            const int64_t i = static_cast<int64_t>(f * channels);
            time.push_back(t0 + i * (10000000u / channels) / rate - duration / 2);
        }
    }
    std::vector<MinAudioLevel> records;
    int64_t minimum = 0;
    int64_t minimumTime = 0;
    int32_t position = 0;
    // Starts at W, so the window ending at frame W - 1 is left out. With W = 240 the first block
    // covers k = 240 to 479, which is why the first record needs 480 frames.
    for (size_t k = static_cast<size_t>(w); k < q.size(); ++k) {
        int64_t energy = 0;
        for (size_t j = k + 1 - static_cast<size_t>(w); j <= k; ++j) energy += q[j];
        if (position == 0 || energy < minimum) {
            minimum = energy;
            minimumTime = time[k];
        }
        if (++position == w) {
            MinAudioLevel record{};
            record.time = minimumTime;
            // The root of the summed energy is divided by W; no mean is taken first. A window of
            // 1024 values of 100 gives 3200 / 1024 = 3.125.
            record.level = static_cast<float>(std::sqrt(static_cast<double>(minimum)) / w);
            records.push_back(record);
            position = 0;
        }
    }
    return records;
}

struct LevelCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    int64_t duration;
    int32_t window;
};

TEST(MinAudioLevelAnalyzer, MatchesTheDirectComputationAcrossBuffers) {
    const LevelCase cases[] = {
        {"mono, ring of exactly W", 1, 16000, 640000, 1024},
        {"stereo, W = 240", 2, 8000, 300000, 240},
        {"mono, W rounded up to 112", 1, 11025, 100000, 112},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Noise with silent stretches (equal windows: the earliest wins) and
        // quiet dips in the middle of blocks; the second channel is loud and
        // must not count.
        std::mt19937 random(7);
        std::vector<int16_t> pcm;
        // The 37 extra frames never fill a block, so 40W + 37 frames give 39 records.
        const size_t frames = 40 * static_cast<size_t>(c.window) + 37;
        for (size_t f = 0; f < frames; ++f) {
            const size_t block = f / static_cast<size_t>(c.window);
            // The cast comes before the subtraction so that a remainder of 0 gives -10000 instead
            // of wrapping round as an unsigned number.
            int16_t value = static_cast<int16_t>(static_cast<int32_t>(random() % 20001) - 10000);
            if (block % 7 == 3) value = 0;
            if (block % 5 == 1 && f % static_cast<size_t>(c.window) < 40) value = static_cast<int16_t>(value / 50);
            pcm.push_back(value);
            for (uint16_t ch = 1; ch < c.channels; ++ch) pcm.push_back(30000);
        }
        std::vector<size_t> buffers;
        for (size_t done = 0; done < frames;) {
            // Buffers run from 1 to 3W frames, so windows straddle buffer borders and one buffer
            // can span whole blocks. At least one frame is taken each time, so the loop ends.
            const size_t n = std::min<size_t>(frames - done, 1 + random() % (3 * static_cast<size_t>(c.window)));
            buffers.push_back(n);
            done += n;
        }

        AnalyzerBag bag;
        bag.SetAudioFormat(c.channels, c.rate);
        bag.SetWindow(c.duration);
        CMinAudioLevelAnalyzer* analyzer = Make<CMinAudioLevelAnalyzer>(&bag);
        ASSERT_EQ(analyzer->Begin(), VornCom::kSOk);
        ASSERT_EQ(analyzer->WindowSize(), c.window);
        size_t frame = 0;
        for (size_t n : buffers) {
            const int64_t t0 = static_cast<int64_t>(frame) * 10000000 / c.rate;
            EXPECT_EQ(analyzer->ProcessSample(Bytes(pcm) + frame * c.channels * 2,
                                              static_cast<int32_t>(n * c.channels * 2), t0, t0 + 1),
                      VornCom::kSOk);
            frame += n;
        }
        EXPECT_EQ(analyzer->End(), VornCom::kSOk);
        EXPECT_EQ(analyzer->SamplePosition(), static_cast<int64_t>(frames));

        const std::vector<MinAudioLevel> expected =
            ReferenceLevels(pcm, c.channels, c.rate, c.duration, c.window, buffers);
        const std::vector<MinAudioLevel> actual = bag.List<MinAudioLevel>();
        // The first record after 2W frames, then one every W frames.
        ASSERT_EQ(expected.size(), frames / static_cast<size_t>(c.window) - 1);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(actual[i].time, expected[i].time);
            // Compared exactly, so the analyzer has to round its root, division and float
            // conversion just as ReferenceLevels does.
            EXPECT_EQ(actual[i].level, expected[i].level);
        }
        analyzer->Release();
    }
}

TEST(MinAudioLevelAnalyzer, SilenceGivesZeroLevelsAndASecondRunStartsAfresh) {
    AnalyzerBag bag;
    bag.SetAudioFormat(1, 16000);
    bag.SetWindow(640000);
    CMinAudioLevelAnalyzer* analyzer = Make<CMinAudioLevelAnalyzer>(&bag);
    const std::vector<int16_t> silence(1024 * 5, 0);
    const std::vector<int16_t> loud(1024 * 5, 20000);
    ASSERT_EQ(analyzer->Begin(), VornCom::kSOk);
    // Leaves records and loud values behind, so that the next Begin has something to clear.
    analyzer->ProcessSample(Bytes(loud), ByteCount(loud), 0, 1);
    // Begin twice: the ring is replaced, the counters and the list restart.
    ASSERT_EQ(analyzer->Begin(), VornCom::kSOk);
    EXPECT_EQ(bag.Count<MinAudioLevel>(), 0);
    analyzer->ProcessSample(Bytes(silence), ByteCount(silence), 0, 1);
    analyzer->End();
    analyzer->End();
    const std::vector<MinAudioLevel> levels = bag.List<MinAudioLevel>();
    // 5W frames give 5 - 1 = 4 records, and the second End adds none.
    ASSERT_EQ(levels.size(), 4u);
    for (const MinAudioLevel& level : levels) EXPECT_EQ(level.level, 0.0f);
    // The earliest of the equal windows of the first block: frame 1024, whose
    // window's middle lies 1024 frames (0.064 s) minus half the duration in.
    EXPECT_EQ(levels[0].time, 1024 * 10000000ll / 16000 - 320000);
    analyzer->Release();
}

TEST(AudioDataAnalyzer, LevelsOfTheFirstChannel) {
    AnalyzerBag bag;
    bag.SetAudioFormat(2, 48000);
    CAudioDataAnalyzer* analyzer = Make<CAudioDataAnalyzer>(&bag);
    {
        TraceCapture trace;
        ASSERT_EQ(analyzer->Begin(), VornCom::kSOk);
        EXPECT_EQ(trace.Text(), "window duration : 300000 \nwindow size : 1440 \n");
    }
    const std::vector<int16_t> stereo = {100, 7000, 100, 7000, -100, 7000};
    const std::vector<int16_t> single = {5};
    analyzer->ProcessSample(Bytes(stereo), ByteCount(stereo), 1000, 2000);
    analyzer->ProcessSample(Bytes(single), 1, 3000, 4000);  // no whole value
    // Of the 5 bytes, the last is half a value and is ignored. That leaves 100 and 7000, so the
    // level is 100 / 2 = 50.
    analyzer->ProcessSample(Bytes(stereo), 5, 5000, 6000);  // two values
    analyzer->End();
    const std::vector<AudioData> records = bag.List<AudioData>();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].time, 1000);
    // The root is divided by all 6 values, not by the 3 of the first channel, whose squares sum to
    // 30000. The 7000s enter through the count alone.
    EXPECT_EQ(records[0].level, static_cast<float>(std::sqrt(30000.0) / 6));
    EXPECT_EQ(records[1].time, 3000);
    // A buffer without a whole value still gets its record, with a level of 0.
    EXPECT_EQ(records[1].level, 0.0f);
    EXPECT_EQ(records[2].level, static_cast<float>(100.0 / 2));
    analyzer->Release();

    // Mono: N values of 100 give 100 / sqrt(N).
    AnalyzerBag mono;
    mono.SetAudioFormat(1, 44100);
    analyzer = Make<CAudioDataAnalyzer>(&mono);
    ASSERT_EQ(analyzer->Begin(), VornCom::kSOk);
    const std::vector<int16_t> flat(400, 100);
    analyzer->ProcessSample(Bytes(flat), ByteCount(flat), 0, 1);
    EXPECT_FLOAT_EQ(mono.List<AudioData>().at(0).level, 5.0f);
    analyzer->Release();
}

TEST(AudioDataAnalyzer, MissingWindowDurationAfterTheReset) {
    // A bare bag with just two properties, so that the window duration is absent altogether rather
    // than unset.
    CPropertyBag bag;
    CNativeAudioInfo* format = new CNativeAudioInfo();
    CAudioData* data = new CAudioData();
    bag.AddProperty(format);
    bag.AddProperty(data);
    NativeAudioInfo info{};
    info.channels = 1;
    info.samplesPerSec = 8000;
    CPropertyData<NativeAudioInfo> infoData(info);
    ASSERT_TRUE(bag.SetValue(&infoData));
    // Gives the list one record before Begin. The count of 0 afterwards shows that Begin clears
    // the list before it looks for the duration, so even a failed Begin loses earlier records.
    CPropertyData<AudioData> old;
    ASSERT_TRUE(bag.AddListValue(&old));

    CAudioDataAnalyzer* analyzer = Make<CAudioDataAnalyzer>(&bag);
    TraceCapture trace;
    EXPECT_EQ(analyzer->Begin(), VornCom::kEUnexpected);
    EXPECT_EQ(trace.Text(), "Cannot get window duration \n");
    EXPECT_EQ(bag.GetValueCount(AudioData::kTypeId), 0);
    analyzer->Release();
}

}  // namespace
}  // namespace VornTest
