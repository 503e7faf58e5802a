// The frame of the kernel tests: every length up to 300 and a few large ones,
// every start offset within 16 bytes, random data; a kernel's result is
// compared bit for bit with its scalar reference.
#ifndef VORN_TESTS_DSP_KERNELCHECK_H
#define VORN_TESTS_DSP_KERNELCHECK_H

#include <cstdint>
#include <vector>


namespace VornTest {

// 0 .. 300, then lengths around the blocks of the kernels and a megabyte's worth.
inline std::vector<int32_t> KernelLengths() {
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (int32_t n : {1023, 1024, 1025, 4099, 65536 + 13, (1 << 20) + 7}) lengths.push_back(n);
    return lengths;
}

// Storage for `count` elements of T starting `offset` bytes past a 16-byte
// boundary (offset a multiple of sizeof(T)), with a guard after the end.
template <class T>
class OffsetBuffer {
public:
    OffsetBuffer(size_t count, size_t offset) : m_storage((count * sizeof(T) + offset + 64) / sizeof(T) + 1) {
        auto address = reinterpret_cast<uintptr_t>(m_storage.data());
        address = (address + 15) & ~static_cast<uintptr_t>(15);
        m_data = reinterpret_cast<T*>(address + offset);
    }
    T* data() { return m_data; }

private:
    std::vector<T> m_storage;
    T* m_data;
};

}  // namespace VornTest

#endif
