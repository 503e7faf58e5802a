// Picture buffers handed back by released samples.
#ifndef VORN_CODEC_BUFFERPOOL_H
#define VORN_CODEC_BUFFERPOOL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace VornMultiZodivEruverter {

// Buffers of one size that released samples hand back, so that a stream of
// pictures reuses memory that is already mapped. Shared by a source and its
// samples, which may outlive it; safe to use from several threads.
class CBufferPool {
public:
    // A buffer of `size` bytes, uninitialised; null when memory is short.
    std::unique_ptr<uint8_t[]> Take(size_t size);
    // Keeps a buffer of `size` bytes for the next Take, a few at most.
    void Give(std::unique_ptr<uint8_t[]> buffer, size_t size);

private:
    std::mutex m_mutex;
    size_t m_size = 0;
    std::vector<std::unique_ptr<uint8_t[]>> m_free;
};

}  // namespace VornMultiZodivEruverter

#endif
