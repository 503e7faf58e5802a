// The fixed-size Fourier transform of the audio data container and the tempo
// analysis: 1024 complex points, forward, unscaled.
#ifndef VORN_DSP_FFT_H
#define VORN_DSP_FFT_H

#include <cstdint>

namespace VornMultiZodivEruverter {

// One complex value of a transform buffer.
struct FftComplex {
    float re;
    float im;
};
static_assert(sizeof(FftComplex) == 8, "a buffer is pairs of 32-bit floats");

struct FftTables;

class CFft {
public:
    static constexpr int32_t kSize = 1024;
    static constexpr int32_t kLog2Size = 10;

    enum Status : int32_t { kOk = 0, kInvalidArgument = 1, kOutOfMemory = 2 };

    CFft();
    virtual ~CFft();
    CFft(const CFft&) = delete;
    CFft& operator=(const CFft&) = delete;

    // A new buffer of kSize values for the caller (free with FreeBuffer), or
    // null with the status kOutOfMemory.
    FftComplex* AllocateBuffer();
    static void FreeBuffer(FftComplex* buffer);

    // Fills kSize floats with a symmetric Hamming window: 0.08 at both ends.
    // A null pointer sets kInvalidArgument and writes nothing.
    void MakeHammingWindow(float* window);

    // Forward transform of kSize values in place. A null pointer sets
    // kInvalidArgument; when the tables cannot be built the status is
    // kOutOfMemory and the buffer is untouched.
    void Transform(FftComplex* buffer);

    int32_t GetStatus() const { return m_status; }

private:
    bool BuildTables();

    int32_t m_status;
    int32_t m_tableMarker;  // kLog2Size once the tables exist, -1 before
    FftTables* m_tables;
};

}  // namespace VornMultiZodivEruverter

#endif
