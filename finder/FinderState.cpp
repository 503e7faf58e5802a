// The finder's state files: the raw records in a binary file, and the raw
// audio records printed as text.
#include <cstdio>
#include <memory>
#include <new>

#include "finder/ContentFinder.h"
#include "component/Boundary.h"
#include "platform/File.h"
#include "finder/RawScoring.h"
#include "platform/Trace.h"
#include "component/VornList.h"
#include "component/ZulError.h"
#include "platform/TimeMath.h"

namespace VornMultiZodivEruverter {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// Closes the file on every return path. unique_ptr does not call the closer for a null pointer, so
// a failed open needs no special case.
typedef std::unique_ptr<std::FILE, FileCloser> FileHandle;

}  // namespace

// The file is the record size as a 4-byte integer, then the raw records back to back in memory
// layout. No count is stored, as ReadStateFile reads to the end: three 40-byte records make 124
// bytes. The framework is not stored either.
IZulError* CVornContentFinder::SaveState(const VornChar* path) {
    const VornChar* const source = VORN_TEXT("CVornContentFinder::SaveState");
    return GuardError(source, [&]() -> IZulError* {
        if (!path) return MakeError(ErrInvalidArgument, source, VORN_TEXT("null pointer argument"));
        if (!HasFramework()) return MakeError(ErrInvalidState, source, VORN_TEXT("invalid context"));
        if (!m_rawList) return MakeError(ErrInvalidState, source, VORN_TEXT("no content found to be saved"));

        FileHandle file(VornPlatform::OpenFile(path, "wb"));
        const int32_t recordSize = m_rawList->GetRecordSize();
        if (!file || std::fwrite(&recordSize, sizeof recordSize, 1, file.get()) != 1) {
            return MakeError(ErrExternalFailure, source, VORN_TEXT("cannot write data to file"));
        }
        m_rawList->Records().ForEach([&file, recordSize](const uint8_t* record) {
            std::fwrite(record, static_cast<size_t>(recordSize), 1, file.get());
        });
        return nullptr;
    });
}

// Needs a raw list to exist already. Each failure returns before the first Append, so the list is
// then still empty.
bool CVornContentFinder::ReadStateFile(const VornChar* path) {
    FileHandle file(VornPlatform::OpenFile(path, "rb"));
    if (!file) return false;
    int32_t recordSize = 0;
    if (std::fread(&recordSize, sizeof recordSize, 1, file.get()) != 1) {
        VornPlatform::Trace("cannot read dhunk size \n");
        return false;
    }
    // Only files with the record size of the current framework are read. From here on recordSize
    // equals the list's own, so the buffer below is sized by the list and not by whatever number
    // the file holds.
    if (recordSize != m_rawList->GetRecordSize()) {
        VornPlatform::Trace("invalid data size \n");
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<size_t>(recordSize)]);
    if (!buffer) {
        VornPlatform::Trace("cannot allocate buffer \n");
        return false;
    }
    // A trailing partial record is ignored.
    while (std::fread(buffer.get(), static_cast<size_t>(recordSize), 1, file.get()) == 1) {
        m_rawList->Append(buffer.get(), recordSize);
    }
    return true;
}

IZulError* CVornContentFinder::LoadState(const VornChar* path) {
    const VornChar* const source = VORN_TEXT("CVornContentFinder::LoadState");
    return GuardError(source, [&]() -> IZulError* {
        if (!path) return MakeError(ErrInvalidArgument, source, VORN_TEXT("null pointer argument"));
        if (!HasFramework()) return MakeError(ErrInvalidState, source, VORN_TEXT("invalid context"));
        // The order matters: ReadStateFile uses the list that ReplaceRawList has just made, and is
        // skipped when there is none. The earlier records are gone by then, so a failed load does
        // not bring them back.
        if (!ReplaceRawList() || !ReadStateFile(path)) {
            return MakeError(ErrNoResource, source, VORN_TEXT("cannot load content list"));
        }
        // The index is built once all records are appended, as at the end of AudioVideoScan, and
        // scoring follows as in AnalyzeContent.
        m_rawList->BuildIndex();
        ScoreRawData(m_rawList, m_framework);
        return nullptr;
    });
}

// Writes text for reading by people or other tools; LoadState expects the binary form from
// SaveState.
IZulError* CVornContentFinder::WriteState(const VornChar* path) {
    const VornChar* const source = VORN_TEXT("CVornContentFinder::WriteState");
    if (!path) return MakeError(ErrInvalidArgument, source, VORN_TEXT("null pointer argument"));
    if (!m_rawList) return MakeError(ErrInvalidState, source, VORN_TEXT("not initialized"));
    if (!HasFramework()) return MakeError(ErrInvalidState, source, VORN_TEXT("invalid context"));

    // Binary mode: the same bytes, "\n" line breaks, on every platform.
    FileHandle file(VornPlatform::OpenFile(path, "wb"));
    if (!file) return MakeError(ErrInvalidArgument, source, VORN_TEXT("cannot open output file"));
    // Video records have no text form here: the call succeeds and leaves an empty file, with any
    // former content cut off by the "wb" open.
    if (m_framework == FrameworkVideo) return nullptr;
    for (int32_t i = 0; i < m_rawList->GetCount(); ++i) {
        RawAudioRecord record;
        if (!m_rawList->GetAt(i, &record, sizeof record)) continue;
        // One line per record, the time in seconds first: 15000000 units of 100 ns print as 1.500.
        std::fprintf(file.get(), "%.3f %.3f %.3f %.3f %.3f \n", HnsToSeconds(record.time),
                     record.level, static_cast<double>(record.videoValue), static_cast<double>(record.auxValue),
                     record.score);
    }
    return nullptr;
}

}  // namespace VornMultiZodivEruverter
