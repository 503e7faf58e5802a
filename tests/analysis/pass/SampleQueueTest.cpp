// The pass's queues between one decoder and one reader: every sample comes
// through once, in order, however the two sides' speeds and the batched
// wake-ups meet, and none stays behind after a close.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "analysis/pass/SampleQueue.h"

namespace vorn::analysis {
namespace {

using namespace VornMultiZodivEruverter;

std::atomic<int> g_live{0};

// A sample of the conversion library: its time and a counter of live ones.
class CountedSample final : public IConvertSample {
public:
    explicit CountedSample(int64_t start) : m_start(start) { ++g_live; }
    VornCom::HResult VORN_STDCALL QueryInterface(const VornCom::IID&, void**) override { return VornCom::kENoInterface; }
    uint32_t VORN_STDCALL AddRef() override { return ++m_refs; }
    uint32_t VORN_STDCALL Release() override {
        const uint32_t count = --m_refs;
        if (count == 0) delete this;
        return count;
    }
    IZulError* GetTime(int64_t* start, int64_t* end) override {
        *start = m_start;
        *end = m_start + 1;
        return nullptr;
    }
    IZulError* GetData(uint8_t** data, int32_t* length) override {
        *data = &m_byte;
        *length = 1;
        return nullptr;
    }

private:
    ~CountedSample() { --g_live; }
    uint32_t m_refs = 1;
    int64_t m_start;
    uint8_t m_byte = 0;
};

SampleRef MakeSample(int64_t start) { return SampleRef(new SharedSample(new CountedSample(start))); }

void Produce(SampleQueue* queue, int count) {
    for (int i = 0; i < count; ++i) queue->Push(MakeSample(i));
    queue->EndOfStream();
}

TEST(SampleQueue, PassesEverySampleOnceInOrderWithPartialBatchesAtTheEnd) {
    // Counts that are no multiple of the batch leave a remainder at the end.
    for (const size_t depth : {1u, 4u, 9u, 256u}) {
        SCOPED_TRACE(depth);
        SampleQueue queue(depth);
        std::thread producer(Produce, &queue, 1003);
        int64_t expected = 0;
        while (SampleRef sample = queue.Pop()) EXPECT_EQ(sample->Start(), expected++);
        producer.join();
        EXPECT_EQ(expected, 1003);
        EXPECT_LE(queue.Peak(), depth);
        EXPECT_EQ(g_live.load(), 0);
    }
}

TEST(SampleQueue, PopEitherKeepsEachStreamsOrderUntilBothEnd) {
    struct Case {
        size_t firstDepth, secondDepth;
        int firstCount, secondCount;
    };
    const Case cases[] = {{256, 32, 5000, 700}, {4, 1, 37, 301}, {8, 8, 0, 50}, {8, 8, 50, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstCount);
        const auto lock = std::make_shared<QueueLock>();
        SampleQueue first(c.firstDepth, lock);
        SampleQueue second(c.secondDepth, lock);
        std::thread a(Produce, &first, c.firstCount);
        std::thread b(Produce, &second, c.secondCount);
        int64_t next[2] = {0, 0};
        bool fromFirst = false;
        while (SampleRef sample = SampleQueue::PopEither(first, second, &fromFirst)) {
            EXPECT_EQ(sample->Start(), next[fromFirst ? 0 : 1]++);
        }
        a.join();
        b.join();
        EXPECT_EQ(next[0], c.firstCount);
        EXPECT_EQ(next[1], c.secondCount);
        EXPECT_EQ(g_live.load(), 0);
    }
}

TEST(SampleQueue, CloseReleasesWhatWaitsAndFreesABlockedProducer) {
    const auto lock = std::make_shared<QueueLock>();
    SampleQueue first(4, lock);
    SampleQueue second(4, lock);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(first.Push(MakeSample(i)));
    bool fromFirst = false;
    EXPECT_EQ(SampleQueue::PopEither(first, second, &fromFirst)->Start(), 0);
    EXPECT_TRUE(fromFirst);
    ASSERT_TRUE(first.Push(MakeSample(4)));
    // The queue is full: this push waits until the close, then drops its sample.
    std::atomic<bool> taken{true};
    std::thread producer([&] { taken = first.Push(MakeSample(5)); });
    first.Close();
    producer.join();
    EXPECT_FALSE(taken.load());
    EXPECT_EQ(g_live.load(), 0);
    EXPECT_FALSE(SampleQueue::PopEither(first, second, &fromFirst));
    EXPECT_FALSE(first.Pop());
}

}  // namespace
}  // namespace vorn::analysis
