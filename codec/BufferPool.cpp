/*
 * Recycles buffers of a single size: Give stores them under the size it saw last, and Take hands
 * out the latest one, likeliest still in the cache.
 */
#include "codec/BufferPool.h"

#include <new>

namespace VornMultiZodivEruverter {
namespace {

// Enough for the pictures read ahead and those a reader holds.
constexpr size_t kMaxPooledBuffers = 12;

}  // namespace

std::unique_ptr<uint8_t[]> CBufferPool::Take(size_t size) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (size == m_size && !m_free.empty()) {
            std::unique_ptr<uint8_t[]> buffer = std::move(m_free.back());
            m_free.pop_back();
            return buffer;
        }
    }
    // Allocated outside the lock, so other threads need not wait.
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

void CBufferPool::Give(std::unique_ptr<uint8_t[]> buffer, size_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new size drops the stored buffers of the old one.
    if (size != m_size) {
        m_free.clear();
        m_size = size;
    }
    if (m_free.size() < kMaxPooledBuffers) m_free.push_back(std::move(buffer));
}

}  // namespace VornMultiZodivEruverter
