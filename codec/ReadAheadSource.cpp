/*
 * Decouples a reader from a wrapped source through a bounded queue filled by one worker thread.
 * The worker decodes under m_innerMutex and queues under m_mutex, never holding both, so the
 * reader can take samples while the next one is decoded. Seek and Stop first join the worker and
 * empty the queue, then touch the wrapped source, so no sample from the old position survives. The
 * worker starts on a successful Seek or on the first GetNextSample that finds none.
 */
#include "codec/ReadAheadSource.h"

#include <algorithm>
#include <system_error>

namespace VornMultiZodivEruverter {

// A depth of 8 wakes a waiting reader at 4 queued samples; depths 0 and 1 both give 1 and 1.
// m_wakeBatch is computed from m_depth, which must therefore stay declared before it.
CVornReadAheadSource::CVornReadAheadSource(IConvertSource* inner, size_t depth)
    : CRefCounted(1),
      m_inner(inner),
      m_depth(std::max<size_t>(depth, 1)),
      m_wakeBatch(std::max<size_t>(m_depth / 2, 1)) {
    m_inner->AddRef();
}

CVornReadAheadSource::~CVornReadAheadSource() {
    // The worker calls into m_inner, so it must be joined before the reference is dropped.
    StopReading();
    m_inner->Release();
}

const VornCom::AM_MEDIA_TYPE* CVornReadAheadSource::GetMediaType() {
    // May wait for a whole decode, since the worker holds this mutex during its read.
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->GetMediaType();
}

IZulError* CVornReadAheadSource::GetWaveFormat(void* destination, int32_t size) {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->GetWaveFormat(destination, size);
}

int64_t CVornReadAheadSource::GetDuration() {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->GetDuration();
}

int32_t CVornReadAheadSource::IsUncompressed() {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->IsUncompressed();
}

IZulError* CVornReadAheadSource::Seek(int64_t start) {
    StopReading();
    IZulError* error = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        error = m_inner->Seek(start);
    }
    m_direct = false;
    // After a failed seek no worker runs, but the next GetNextSample starts one.
    if (!error) StartReading();
    return error;
}

void CVornReadAheadSource::Stop() {
    StopReading();
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        m_inner->Stop();
    }
    m_direct = true;
}

IConvertSample* CVornReadAheadSource::GetNextSample() {
    if (m_direct || m_noThread) {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        return m_inner->GetNextSample();
    }
    if (!m_thread.joinable()) {
        StartReading();
        // Recurses once at most: m_noThread now selects the direct branch.
        if (m_noThread) return GetNextSample();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_queue.empty() || m_ended; });
    // Queued samples are delivered before the end is reported. The finished thread stays joinable
    // and m_ended stays set, so later calls return null again without a restart.
    if (m_queue.empty()) return nullptr;
    IConvertSample* sample = m_queue.front();
    m_queue.pop_front();
    m_changed.notify_all();
    return sample;
}

void CVornReadAheadSource::StartReading() {
    if (m_thread.joinable() || m_noThread) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = false;
        m_quit = false;
    }
    try {
        m_thread = std::thread(&CVornReadAheadSource::ReadAhead, this);
    } catch (const std::system_error&) {
        // Without a thread the samples are read on the caller's thread.
        m_noThread = true;
    }
}

void CVornReadAheadSource::StopReading() {
    std::deque<IConvertSample*> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep.
        m_quit = true;
    }
    m_changed.notify_all();
    // Joined without m_mutex held, because the worker needs that mutex to see m_quit and leave.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        queued.swap(m_queue);
        m_ended = false;
        m_quit = false;
    }
    for (IConvertSample* sample : queued) sample->Release();
}

void CVornReadAheadSource::ReadAhead() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_quit || m_queue.size() < m_depth; });
            if (m_quit) return;
        }
        IConvertSample* sample = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_innerMutex);
            sample = m_inner->GetNextSample();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // A stop may have come during the decode; this sample is not in the queue, so it is
        // released here.
        if (m_quit) {
            lock.unlock();
            if (sample) sample->Release();
            return;
        }
        if (sample) {
            m_queue.push_back(sample);
        } else {
            m_ended = true;
        }
        // A waiting reader is woken for a few samples at a time: a wake-up
        // per sample would cost more than the decoding of a short one.
        const bool wake = !sample || m_queue.size() >= m_wakeBatch;
        // The batch never exceeds the depth, so the reader is notified before the worker sleeps on
        // a full queue.
        lock.unlock();
        if (wake) m_changed.notify_all();
        if (!sample) return;
    }
}

}  // namespace VornMultiZodivEruverter
