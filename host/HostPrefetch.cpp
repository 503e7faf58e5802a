/*
 * Wraps an IConvertSource so that a second thread reads samples ahead into a bounded queue while
 * the caller takes them from the front. m_innerMutex serialises the reads, seeks and queries on
 * the wrapped source; m_mutex guards the queue with m_ended and m_quit, and m_changed wakes
 * whichever side is waiting. Seek restarts the reader at the new position, and after Stop samples
 * come straight from the wrapped source until the next Seek.
 */
#include "HostPrefetch.h"

#include <system_error>

namespace VornHost {

// A depth of 0 becomes 1, since the reader's test for room could otherwise never hold and
// GetNextSample would wait forever.
CPrefetchSource::CPrefetchSource(IConvertSource* inner, size_t depth)
    : m_inner(inner), m_depth(depth > 0 ? depth : 1) {
    m_inner->AddRef();
}

CPrefetchSource::~CPrefetchSource() {
    // The reader uses m_inner and the members, so it must be joined before the reference goes.
    StopReading();
    m_inner->Release();
}

VornCom::HResult VORN_STDCALL CPrefetchSource::QueryInterface(const VornCom::IID& iid, void** out) {
    if (!out) return VornCom::kEInvalidArg;
    if (iid != VornCom::IID_IUnknown) {
        *out = nullptr;
        return VornCom::kENoInterface;
    }
    AddRef();
    *out = static_cast<IConvertSource*>(this);
    return VornCom::kSOk;
}

uint32_t VORN_STDCALL CPrefetchSource::Release() {
    const uint32_t count = --m_refs;
    if (count == 0) delete this;
    return count;
}

const VornCom::AM_MEDIA_TYPE* CPrefetchSource::GetMediaType() {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->GetMediaType();
}

IZulError* CPrefetchSource::GetWaveFormat(void* destination, int32_t size) {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->GetWaveFormat(destination, size);
}

int64_t CPrefetchSource::GetDuration() {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->GetDuration();
}

int32_t CPrefetchSource::IsUncompressed() {
    std::lock_guard<std::mutex> lock(m_innerMutex);
    return m_inner->IsUncompressed();
}

IZulError* CPrefetchSource::Seek(int64_t start) {
    // Joining the reader and emptying the queue first keeps samples from the old position from
    // being returned after the seek.
    StopReading();
    IZulError* error = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        error = m_inner->Seek(start);
    }
    m_direct = false;
    if (!error) StartReading();
    return error;
}

void CPrefetchSource::Stop() {
    StopReading();
    {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        m_inner->Stop();
    }
    m_direct = true;
}

IConvertSample* CPrefetchSource::GetNextSample() {
    if (m_direct || m_noThread) {
        std::lock_guard<std::mutex> lock(m_innerMutex);
        return m_inner->GetNextSample();
    }
    if (!m_thread.joinable()) {
        StartReading();
        // m_noThread is now set, so this second call takes the direct branch above and goes no
        // deeper.
        if (m_noThread) return GetNextSample();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // At the end m_ended stays set, so repeated calls return null at once; samples still queued
    // are handed out first.
    m_changed.wait(lock, [this] { return !m_queue.empty() || m_ended; });
    if (m_queue.empty()) return nullptr;
    // The queue's reference passes to the caller, who releases the sample.
    IConvertSample* sample = m_queue.front();
    m_queue.pop_front();
    m_changed.notify_all();
    return sample;
}

void CPrefetchSource::StartReading() {
    if (m_thread.joinable() || m_noThread) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = false;
        m_quit = false;
    }
    try {
        m_thread = std::thread(&CPrefetchSource::ReadAhead, this);
    } catch (const std::system_error&) {
        // Without a thread the samples are read on the caller's thread.
        m_noThread = true;
    }
}

void CPrefetchSource::StopReading() {
    std::deque<IConvertSample*> queued;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    // A read in progress is finished first. m_mutex must be free here because the reader takes it
    // before it can leave.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        queued.swap(m_queue);
        m_ended = false;
        m_quit = false;
    }
    for (IConvertSample* sample : queued) sample->Release();
}

void CPrefetchSource::ReadAhead() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With a depth of 3 the reader sleeps once three samples are queued and goes on when
            // the caller has taken one.
            m_changed.wait(lock, [this] { return m_quit || m_queue.size() < m_depth; });
            if (m_quit) return;
        }
        IConvertSample* sample = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_innerMutex);
            sample = m_inner->GetNextSample();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        // StopReading may have set m_quit during the unlocked read, so the fresh sample is
        // released instead of queued.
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
        lock.unlock();
        m_changed.notify_all();
        if (!sample) return;
    }
}

}  // namespace VornHost
