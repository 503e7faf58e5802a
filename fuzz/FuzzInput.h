// Helpers of the fuzz harnesses: reading typed values off the input, and a
// scratch file per process for interfaces that take a file name.
#ifndef VORN_FUZZ_FUZZINPUT_H
#define VORN_FUZZ_FUZZINPUT_H

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "VornTypes.h"

namespace VornFuzz {

// Values taken from the front of the input; zeros once it is used up.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_size == 0; }
    size_t Left() const { return m_size; }
    template <class T>
    T Take() {
        T value{};
        const size_t n = m_size < sizeof value ? m_size : sizeof value;
        std::memcpy(&value, m_data, n);
        m_data += n;
        m_size -= n;
        return value;
    }
    // Up to `count` bytes, as they stand.
    const uint8_t* TakeBytes(size_t* count) {
        if (*count > m_size) *count = m_size;
        const uint8_t* bytes = m_data;
        m_data += *count;
        m_size -= *count;
        return bytes;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

// "<temp>/vorn-fuzz-<pid>-<tag><extension>", for one process.
inline std::string ScratchPath(const char* tag, const char* extension = "") {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/vorn-fuzz-" + std::to_string(getpid()) + "-" + tag + extension;
}

inline bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The UTF-16 form the component's interfaces take (ASCII paths only).
inline std::basic_string<VornCom::VornChar> Wide(const std::string& path) {
    return std::basic_string<VornCom::VornChar>(path.begin(), path.end());
}

}  // namespace VornFuzz

#endif
