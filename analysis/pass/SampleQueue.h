// A bounded queue of shared samples between the decoder's thread and one
// reader. The decoder waits while it is full; the reader waits while it is
// empty. Closing it (the reader is done) or cancelling it (the pass stops)
// releases what it holds and lets every later Push drop its sample.
#ifndef VORN_ANALYSIS_PASS_SAMPLEQUEUE_H
#define VORN_ANALYSIS_PASS_SAMPLEQUEUE_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "analysis/pass/SharedSample.h"

namespace vorn::analysis {

class SampleQueue {
public:
    explicit SampleQueue(size_t depth) : m_depth(depth > 0 ? depth : 1) {}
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

private:
    const size_t m_depth;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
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
    m_changed.notify_all();
    return true;
}

inline void SampleQueue::EndOfStream() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

inline SampleRef SampleQueue::Pop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_ended || !m_samples.empty(); });
    if (m_closed || m_samples.empty()) return SampleRef();
    SampleRef sample = std::move(m_samples.front());
    m_samples.pop_front();
    m_changed.notify_all();
    return sample;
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
