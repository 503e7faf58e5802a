// A bounded queue of shared samples between the decoder's thread and one
// reader. The decoder waits while it is full; the reader waits while it is
// empty. Closing it (the reader is done) or cancelling it (the pass stops)
// releases what it holds and lets every later Push drop its sample.
// Either side, once it waits, is woken a batch of samples later (a quarter
// of the depth), not for every sample, unless the stream ends or the queue
// closes. Two queues may share one lock (a QueueLock), so that their reader
// can take from whichever has samples first (PopEither).
#ifndef VORN_ANALYSIS_PASS_SAMPLEQUEUE_H
#define VORN_ANALYSIS_PASS_SAMPLEQUEUE_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "analysis/pass/SharedSample.h"

namespace vorn::analysis {

// The lock and the signal of one or more queues.
struct QueueLock {
    std::mutex mutex;
    std::condition_variable changed;
};

class SampleQueue {
public:
    explicit SampleQueue(size_t depth, std::shared_ptr<QueueLock> lock = nullptr)
        : m_depth(depth > 0 ? depth : 1), m_batch(m_depth / 4 > 0 ? m_depth / 4 : 1), m_lock(lock ? std::move(lock) : std::make_shared<QueueLock>()),
          m_mutex(m_lock->mutex), m_changed(m_lock->changed) {}
    SampleQueue(const SampleQueue&) = delete;
    SampleQueue& operator=(const SampleQueue&) = delete;

    // Waits for room; false (the sample not taken) once the queue is closed.
    bool Push(const SampleRef& sample);
    // No more samples will come.
    void EndOfStream();
    // The next sample; an empty reference at the end of the stream or after Close.
    SampleRef Pop();
    // The reader is done: what is queued is released, later pushes are dropped.
    void Close();
    bool Closed() const;
    // Samples that waited here at most at once.
    size_t Peak() const;

    // The next sample of `first` or `second` (which share one lock), the
    // first's when both have one: each stream stays in its order. An empty
    // reference once both streams ended or either queue is closed.
    // *fromFirst tells where the sample came from.
    static SampleRef PopEither(SampleQueue& first, SampleQueue& second, bool* fromFirst);

private:
    // With m_mutex held: the front sample; the producer is woken once a batch is free.
    SampleRef TakeFront();
    // With m_mutex held: a waiting reader may go on.
    bool Ready() const { return m_closed || m_samples.size() >= m_batch || (m_ended && !m_samples.empty()); }

    const size_t m_depth;
    const size_t m_batch;
    const std::shared_ptr<QueueLock> m_lock;
    std::mutex& m_mutex;
    std::condition_variable& m_changed;
    std::deque<SampleRef> m_samples;
    bool m_ended = false;
    bool m_closed = false;
    size_t m_peak = 0;
};

inline bool SampleQueue::Push(const SampleRef& sample) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_samples.size() < m_depth; });
    if (m_closed) return false;
    m_samples.push_back(sample);
    if (m_samples.size() > m_peak) m_peak = m_samples.size();
    if (m_samples.size() == m_batch) m_changed.notify_all();
    return true;
}

inline void SampleQueue::EndOfStream() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

inline SampleRef SampleQueue::Pop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_samples.empty()) m_changed.wait(lock, [this] { return m_ended || Ready(); });
    if (m_closed || m_samples.empty()) return SampleRef();
    return TakeFront();
}

inline SampleRef SampleQueue::TakeFront() {
    SampleRef sample = std::move(m_samples.front());
    m_samples.pop_front();
    if (m_samples.size() + m_batch == m_depth) m_changed.notify_all();
    return sample;
}

inline SampleRef SampleQueue::PopEither(SampleQueue& first, SampleQueue& second, bool* fromFirst) {
    std::unique_lock<std::mutex> lock(first.m_mutex);
    if (first.m_samples.empty() && second.m_samples.empty()) {
        first.m_changed.wait(lock, [&] { return first.Ready() || second.Ready() || (first.m_ended && second.m_ended); });
    }
    if (first.m_closed || second.m_closed) return SampleRef();
    *fromFirst = !first.m_samples.empty();
    if (*fromFirst) return first.TakeFront();
    if (!second.m_samples.empty()) return second.TakeFront();
    return SampleRef();
}

inline void SampleQueue::Close() {
    std::deque<SampleRef> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        dropped.swap(m_samples);
        m_changed.notify_all();
    }
}

inline bool SampleQueue::Closed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

inline size_t SampleQueue::Peak() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
}

}  // namespace vorn::analysis

#endif
