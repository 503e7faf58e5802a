// Media files through the media conversion library: open either stream,
// plain or read ahead, read, seek, read again.
#include <cstdint>
#include <cstdio>

#include "codec/CodecManager.h"
#include "fuzz/FuzzInput.h"
#include "VornCodec.h"

extern "C" {
#include <libavutil/log.h>
}

using namespace VornMultiZodivEruverter;

namespace {

constexpr int kSamplesFirst = 24;
constexpr int kSamplesAfterSeek = 8;

// The name's extension steers FFmpeg's probing as a user's file name would.
const char* const kExtensions[] = {".mkv", ".mp4", ".wav", ".ts", ".mp3", ".avi", ".flac", ".aac"};

// Reads up to `limit` samples and returns how many came. A null sample ends it early; each sample
// and each error object is released here.
int Read(IConvertSource* source, int limit) {
    int read = 0;
    for (; read < limit; ++read) {
        IConvertSample* sample = source->GetNextSample();
        if (!sample) break;
        int64_t start = 0;
        int64_t end = 0;
        if (IZulError* error = sample->GetTime(&start, &end)) error->Release();
        uint8_t* data = nullptr;
        int32_t length = 0;
        if (IZulError* error = sample->GetData(&data, &length)) {
            error->Release();
        } else if (data && length > 0) {
            // Reads the first and last byte, so that a length beyond the buffer shows up under a
            // memory checker. The volatile keeps the compiler from dropping the reads.
            volatile uint8_t touch = data[0] ^ data[length - 1];
            (void)touch;
        }
        sample->Release();
    }
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two choice bytes and at least one byte of media are needed.
    if (size < 3) return 0;
    const uint8_t choice = data[0];
    const uint8_t seekChoice = data[1];
    // The mask of 7 matches the eight extensions, so each value is a valid index.
    const std::string path = VornFuzz::ScratchPath("media", kExtensions[choice & 7]);
    if (!VornFuzz::WriteFile(path, data + 2, size - 2)) return 0;

    auto* manager = new CVornCodecManager();
    // Bit 3 picks the stream and bit 4 reading ahead. A choice of 25 (16 + 8 + 1) opens an .mp4 as
    // video, read ahead.
    uint32_t option = (choice & 8) ? kVornCodecVideo : kVornCodecAudio;
    if (choice & 16) option |= kVornCodecReadAhead;
    IConvertSource* source = nullptr;
    const std::basic_string<VornCom::VornChar> wide = VornFuzz::Wide(path);
    if (IZulError* error = manager->OpenSource(wide.c_str(), option, &source, 0)) {
        error->Release();
    } else {
        uint8_t format[112];
        if (IZulError* error = source->GetWaveFormat(format, sizeof format)) error->Release();
        source->GetMediaType();
        const int64_t duration = source->GetDuration();
        // Without bit 5 the seek below comes before the first read.
        if (choice & 32) Read(source, kSamplesFirst);
        // A position within the duration, or beyond it.
        const int64_t position = duration > 0 ? duration / 256 * seekChoice : int64_t{seekChoice} * 1000000;
        // With a known duration the position is at most 255/256 of it, and dividing before
        // multiplying keeps the product within 64 bits: 2560 with a choice of 128 gives 1280.
        // Without one it is a plain multiple of 1000000.
        if (IZulError* error = source->Seek(position)) error->Release();
        Read(source, kSamplesAfterSeek);
        if (choice & 64) {
            // One more read after Stop covers a source asked for samples when it has already been
            // stopped.
            source->Stop();
            Read(source, 1);
        }
        // The source goes before the manager that opened it.
        source->Release();
    }
    manager->Release();
    std::remove(path.c_str());
    return 0;
}
