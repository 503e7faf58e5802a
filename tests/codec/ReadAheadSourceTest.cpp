// The read-ahead source around a fake source: every slot forwarded,
// the samples in order and each released once, on every path.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeSource.h"
#include "codec/ReadAheadSource.h"

namespace {

using VornTest::Describe;
using VornTest::FakeSource;
using namespace VornMultiZodivEruverter;

// A source of `count` samples of one byte each: sample i holds i and lasts
// from i * 10 to i * 10 + 10.
void AddSamples(FakeSource& source, int count) {
    for (int i = 0; i < count; ++i) source.AddSample(i * 10, i * 10 + 10, {static_cast<uint8_t>(i)});
}

// Reads up to `limit` samples: their first bytes, or -1 for a sample whose
// GetTime or GetData failed.
std::vector<int> Read(IConvertSource* source, int limit = 1000) {
    std::vector<int> values;
    while (static_cast<int>(values.size()) < limit) {
        IConvertSample* sample = source->GetNextSample();
        if (!sample) break;
        int64_t start = 0;
        int64_t end = 0;
        uint8_t* data = nullptr;
        int32_t length = 0;
        IZulError* timeError = sample->GetTime(&start, &end);
        IZulError* dataError = sample->GetData(&data, &length);
        const bool failed = timeError || dataError;
        if (timeError) timeError->Release();
        if (dataError) dataError->Release();
        values.push_back(failed ? -1 : data[0]);
        if (!failed) {
            EXPECT_EQ(start, data[0] * 10);
        }
        sample->Release();
    }
    return values;
}

TEST(ReadAheadSource, ForwardsEverySlotAndReleasesTheWrappedSource) {
    FakeSource inner;
    inner.SetAudioFormat(2, 48000);
    inner.duration = 1234;
    AddSamples(inner, 20);
    CVornReadAheadSource* source = new CVornReadAheadSource(&inner, 3);
    EXPECT_EQ(inner.References(), 2);

    EXPECT_EQ(source->GetMediaType(), inner.GetMediaType());
    EXPECT_EQ(source->GetDuration(), 1234);
    EXPECT_EQ(source->IsUncompressed(), 1);
    VornCom::WAVEFORMATEX wave{};
    EXPECT_EQ(Describe(source->GetWaveFormat(&wave, sizeof wave)), "ok");
    EXPECT_EQ(inner.lastWaveFormatSize, static_cast<int32_t>(sizeof wave));
    EXPECT_EQ(wave.samplesPerSec, 48000u);
    inner.failWaveFormat = true;
    EXPECT_EQ(Describe(source->GetWaveFormat(&wave, sizeof wave)), "9 HostSource: host failure");

    void* unknown = nullptr;
    EXPECT_EQ(source->QueryInterface(VornCom::IID_IUnknown, &unknown), VornCom::kSOk);
    EXPECT_EQ(unknown, static_cast<IConvertSource*>(source));
    EXPECT_EQ(source->Release(), 1u);
    const VornCom::IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(source->QueryInterface(other, &unknown), VornCom::kENoInterface);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(source->QueryInterface(other, nullptr), VornCom::kEInvalidArg);

    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(Read(source), expected);
    EXPECT_EQ(source->GetNextSample(), nullptr);

    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(inner.References(), 1);
    EXPECT_EQ(inner.samplesHandedOut, 20);
    EXPECT_EQ(inner.samplesReleased, 20);
    EXPECT_EQ(inner.hostErrorsReleased, 1);
}

TEST(ReadAheadSource, SeekRestartsTheReadingAndPassesFailuresOn) {
    FakeSource inner;
    AddSamples(inner, 30);
    CVornReadAheadSource* source = new CVornReadAheadSource(&inner, 4);
    EXPECT_EQ(Read(source, 2), (std::vector<int>{0, 1}));

    // The fake source starts again at its first sample after every seek.
    EXPECT_EQ(Describe(source->Seek(500)), "ok");
    EXPECT_EQ(inner.seekCalls, 1);
    EXPECT_EQ(inner.lastSeek, 500);
    // Samples read ahead before the seek were released, not delivered.
    const int beforeSeek = inner.samplesReleased;
    EXPECT_EQ(Read(source, 3), (std::vector<int>{0, 1, 2}));

    inner.failSeek = true;
    EXPECT_EQ(Describe(source->Seek(700)), "10 HostSource: host failure");
    inner.failSeek = false;
    // After a failed seek the reader gets what the wrapped source gives next:
    // the samples read ahead were released, not skipped over silently.
    EXPECT_EQ(inner.samplesReleased, inner.samplesHandedOut);
    const int position = inner.samplesHandedOut - beforeSeek;
    EXPECT_GE(position, 3);
    EXPECT_EQ(Read(source, 2), (std::vector<int>{position, position + 1}));
    EXPECT_EQ(Describe(source->Seek(0)), "ok");
    EXPECT_EQ(Read(source).size(), 30u);

    source->Release();
    EXPECT_EQ(inner.samplesReleased, inner.samplesHandedOut);
    EXPECT_EQ(inner.hostErrorsReleased, 1);
}

TEST(ReadAheadSource, StopReleasesTheQueuedSamplesBeforeStoppingTheWrappedSource) {
    FakeSource inner;
    AddSamples(inner, 50);
    const size_t depth = 5;
    CVornReadAheadSource* source = new CVornReadAheadSource(&inner, depth);
    EXPECT_EQ(Describe(source->Seek(0)), "ok");
    EXPECT_EQ(Read(source, 1), (std::vector<int>{0}));

    source->Stop();
    EXPECT_EQ(inner.stopCalls, 1);
    EXPECT_FALSE(inner.stoppedWithSampleOut);
    EXPECT_EQ(inner.samplesReleased, inner.samplesHandedOut);
    // The one read, the queue and at most one sample in flight.
    const int taken = inner.samplesHandedOut;
    EXPECT_LE(taken, 1 + static_cast<int>(depth) + 1);

    // Until the next seek the wrapped source is asked directly.
    std::vector<int> next = Read(source, 2);
    EXPECT_EQ(next, (std::vector<int>{taken, taken + 1}));
    EXPECT_EQ(inner.samplesHandedOut, taken + 2);

    // Released with a full queue and no Stop, as after a user break.
    EXPECT_EQ(Describe(source->Seek(0)), "ok");
    EXPECT_EQ(Read(source, 1), (std::vector<int>{0}));
    source->Release();
    EXPECT_EQ(inner.samplesReleased, inner.samplesHandedOut);
    EXPECT_EQ(inner.stopCalls, 1);
}

TEST(ReadAheadSource, PassesFailedSamplesOnInTheirPlace) {
    FakeSource inner;
    AddSamples(inner, 6);
    inner.failGetTimeAt = 2;
    inner.failGetDataAt = 4;
    inner.nullDataAt = -1;
    CVornReadAheadSource* source = new CVornReadAheadSource(&inner, 1);
    EXPECT_EQ(Read(source), (std::vector<int>{0, 1, -1, 3, -1, 5}));
    source->Release();
    EXPECT_EQ(inner.samplesReleased, 6);
    EXPECT_EQ(inner.hostErrorsReleased, 2);
}

TEST(ReadAheadSource, EmptySourceEndsAtOnceAndAgainAfterASeek) {
    FakeSource inner;
    CVornReadAheadSource* source = new CVornReadAheadSource(&inner, 0);
    EXPECT_EQ(source->GetNextSample(), nullptr);
    EXPECT_EQ(source->GetNextSample(), nullptr);
    EXPECT_EQ(Describe(source->Seek(0)), "ok");
    EXPECT_EQ(source->GetNextSample(), nullptr);
    source->Stop();
    source->Release();
    EXPECT_EQ(inner.References(), 1);
}

}  // namespace
