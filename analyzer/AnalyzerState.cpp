// The analyzer's state file (the properties set from outside, in bag order)
// and its text traces ("state.txt" and one "x%02d.txt" per list).
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "analyzer/ContentAnalyzer.h"
#include "component/Boundary.h"
#include "platform/File.h"
#include "properties/PropertyData.h"
#include "platform/Trace.h"
#include "platform/VornString.h"

namespace VornMultiZodivEruverter {

using namespace VornPropertyBag;

namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null after
// a failed open.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
typedef std::unique_ptr<std::FILE, FileCloser> FileHandle;

// Record header: identifier, record size, value count.
struct RecordHeader {
    // The fields are written and read one by one, so struct padding never reaches the file: 16 + 4
    // + 4 = 24 bytes precede the values.
    GUID type;
    uint32_t size;
    int32_t count;
};

// Callers set errno to 0 before opening, or a stale code from an earlier call could be reported.
// An errno still at 0 gives kEUnexpected, so a failed open is not taken for success.
HResult OpenError() { return errno != 0 ? static_cast<HResult>(errno) : VornCom::kEUnexpected; }

// Reads and drops `bytes` bytes; false when the file ends first.
bool Skip(std::FILE* file, uint64_t bytes) {
    // Reading instead of seeking notices the end of the file, which a seek may pass without
    // failing. Dropping 10000 bytes takes reads of 4096, 4096 and 1808.
    uint8_t chunk[4096];
    while (bytes > 0) {
        const size_t want = bytes < sizeof chunk ? static_cast<size_t>(bytes) : sizeof chunk;
        if (std::fread(chunk, 1, want, file) != want) return false;
        bytes -= want;
    }
    return true;
}

}  // namespace

HResult CVornContentAnalyzer::SaveState(const VornChar* path) {
    return GuardResult([&]() -> HResult {
        if (!path) return VornCom::kEInvalidArg;
        errno = 0;
        FileHandle file(VornPlatform::OpenFile(path, "wb"));
        if (!file) return OpenError();
        for (int32_t i = 0; i < m_bag.GetPropertyCount(); ++i) {
            GUID type;
            m_bag.GetPropertyId(&type, i);
            const int32_t count = m_bag.GetValueCount(type);
            const PropertyState state = m_bag.GetPropertyState(type);
            VornPlatform::Trace("%d : %s %d %d %d\n", i, VornPlatform::ToUtf8(m_bag.GetPropertyName(type)).c_str(),
                                m_bag.IsPropertyList(type) ? 1 : 0, count, static_cast<int32_t>(state));
            // A property in another state or without values leaves no record, so a later load
            // finds it absent from the file.
            if (state != PropertyState::SET || count <= 0) continue;
            // The size is that of one value, not of the record: three values of 8 bytes make a
            // record of 24 + 24 = 48 bytes.
            const RecordHeader header = {type, m_bag.GetDataSize(type), count};
            std::fwrite(&header.type, sizeof header.type, 1, file.get());
            std::fwrite(&header.size, sizeof header.size, 1, file.get());
            std::fwrite(&header.count, sizeof header.count, 1, file.get());
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[header.size]);
            if (!buffer) return VornCom::kEOutOfMemory;
            CGeneralPropertyData data(type, header.size, buffer.get());
            for (int32_t j = 0; j < count; ++j) {
                m_bag.GetValue(&data, j);
                std::fwrite(buffer.get(), header.size, 1, file.get());
            }
        }
        return VornCom::kSOk;
    });
}

// Appends to the bag without emptying it; LoadState resets it first. A header that cannot be read
// in full ends the loop with kSOk, whether the file stops between records or inside a header.
HResult CVornContentAnalyzer::ReadStateFile(std::FILE* file) {
    for (;;) {
        RecordHeader header = {{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}, 0, 0};
        if (std::fread(&header.type, sizeof header.type, 1, file) != 1 ||
            std::fread(&header.size, sizeof header.size, 1, file) != 1 ||
            std::fread(&header.count, sizeof header.count, 1, file) != 1) {
            return VornCom::kSOk;
        }
        // A negative count is taken as 0. The 64-bit type keeps count * size from overflowing, as
        // a 31-bit count times a 32-bit size stays below 2^63.
        const uint64_t count = header.count > 0 ? static_cast<uint64_t>(header.count) : 0;
        // Values the bag would drop (unknown identifier, other size) are
        // skipped unread, so no buffer is ever sized from the file.
        const uint32_t expected = m_bag.GetDataSize(header.type);
        if (expected == 0 || expected != header.size) {
            // Passing over exactly the record's values leaves the stream at the next header, so
            // one unusable record does not cost the following ones.
            const bool complete = Skip(file, count * header.size);
            m_bag.FinishList(header.type);
            if (!complete) return VornCom::kSOk;
            continue;
        }
        std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[header.size]);
        if (!buffer) return VornCom::kEOutOfMemory;
        const bool isList = m_bag.IsPropertyList(header.type);
        CGeneralPropertyData data(header.type, header.size, buffer.get());
        for (uint64_t j = 0; j < count; ++j) {
            // A short read ends the record and the file.
            if (std::fread(buffer.get(), header.size, 1, file) != 1) {
                // Values read before the break stay in the bag: a count of 5 with data for 3
                // leaves three values.
                m_bag.FinishList(header.type);
                return VornCom::kSOk;
            }
            if (isList) {
                m_bag.AddListValue(&data);
            } else {
                m_bag.SetValue(&data);
            }
        }
        m_bag.FinishList(header.type);
    }
}

// The bag is emptied, filled from the file and only then derived from, so derived properties see
// the loaded values and nothing of the previous state.
HResult CVornContentAnalyzer::LoadState(const VornChar* path) {
    return GuardResult([&]() -> HResult {
        if (!path) return VornCom::kEInvalidArg;
        errno = 0;
        FileHandle file(VornPlatform::OpenFile(path, "rb"));
        if (!file) {
            VornPlatform::Trace("file not found \n");
            return OpenError();
        }
        // Resetting comes after the open, so a path that cannot be opened leaves the bag as it
        // was.
        m_bag.ResetAll();
        // Only rearms, without the update RestartDerived would add: the bag is still empty here,
        // and FinishAnalysis updates it after the records are in.
        RearmDerived(true, true);
        const HResult result = ReadStateFile(file.get());
        file.reset();
        if (result != VornCom::kSOk) return result;
        // A stream is still needed when the file brought no value of its property. A file with
        // FrameColor values but no MinAudioLevel leaves m_needsVideo false and m_needsAudio true.
        m_needsVideo = m_bag.GetValueCount(FrameColor::kTypeId) == 0;
        m_needsAudio = m_bag.GetValueCount(MinAudioLevel::kTypeId) == 0;
        return FinishAnalysis();
    });
}

void CVornContentAnalyzer::TraceState() {
    GuardVoid([&] {
        // UTF-8 text with "\n" line ends, the same bytes on every platform.
        if (std::FILE* dump = std::fopen("state.txt", "wb")) {
            DumpPropertyBag(dump, &m_bag, 0);
            std::fclose(dump);
        }
        for (int32_t i = 0; i < m_bag.GetPropertyCount(); ++i) {
            GUID type;
            m_bag.GetPropertyId(&type, i);
            const bool isList = m_bag.IsPropertyList(type);
            const int32_t count = m_bag.GetValueCount(type);
            VornPlatform::Trace("%d : %s %d %d \n", i, VornPlatform::ToUtf8(m_bag.GetPropertyName(type)).c_str(),
                                isList ? 1 : 0, count);
            // Single values appear in the trace line and the dump only; a file of its own is for
            // lists with content.
            if (!isList || count <= 0) continue;
            const uint32_t size = m_bag.GetDataSize(type);
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]());
            if (!buffer) continue;
            char name[32];
            // The number is the property's bag index, padded to two digits: index 7 gives
            // "x07.txt", index 12 "x12.txt".
            std::snprintf(name, sizeof name, "x%02d.txt", i);
            FileHandle file(std::fopen(name, "wb"));
            if (!file) continue;
            CGeneralPropertyData data(type, size, buffer.get());
            for (int32_t j = 0; j < m_bag.GetValueCount(type); ++j) {
                m_bag.GetValue(&data, j);
                std::fprintf(file.get(), "%s \n", VornPlatform::ToUtf8(m_bag.FormatValue(&data)).c_str());
            }
        }
    });
}

}  // namespace VornMultiZodivEruverter
