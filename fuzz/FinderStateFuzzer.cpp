// The content finder's state files: LoadState in each framework, the content
// in every mode, and a saved state that loads back to the same records.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "finder/ContentFinder.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/Quiet.h"

using namespace VornMultiZodivEruverter;

namespace {

// Returns the file's bytes, or none when it cannot be opened; the caller's test for fewer than
// four bytes catches that case.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return bytes;
}

// For calls whose failure does not matter here: null means success, and an error object is owned
// by the caller.
void Release(IZulError* error) {
    if (error) error->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VornFuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // One byte sets both values: 5 gives framework 1 + 5 % 3 = 3 and sensitivity (5 >> 2) / 16.0 =
    // 0.0625. The sensitivity reaches 3.9375 at most.
    const int32_t framework = 1 + data[0] % 3;
    const double sensitivity = (data[0] >> 2) / 16.0;
    const std::string path = VornFuzz::ScratchPath("finder", ".state");
    const std::string again = VornFuzz::ScratchPath("finder-again", ".state");
    if (!VornFuzz::WriteFile(path, data + 1, size - 1)) return 0;

    auto* finder = new CVornContentFinder();
    finder->AddRef();
    // Set before LoadState, and set alike on the second finder below, so both read their records
    // under the same framework.
    Release(finder->SetFramework(framework));
    if (IZulError* error = finder->LoadState(VornFuzz::Wide(path).c_str())) {
        error->Release();
    } else {
        for (int32_t mode = 0; mode <= 2; ++mode) {
            IVornContentList* list = nullptr;
            if (IZulError* error = finder->GetContent(sensitivity, mode, &list)) {
                error->Release();
                // A mode that fails yields no list to release, and the other modes are still
                // tried.
                continue;
            }
            ContentSegment segment{};
            for (int32_t i = 0; i < list->GetCount(); ++i) list->GetAt(i, &segment);
            list->Release();
        }
        // What loaded saves back as whole records (a trailing partial one is
        // dropped), and that loads again with as many.
        if (!finder->SaveState(VornFuzz::Wide(again).c_str())) {
            const std::vector<uint8_t> saved = ReadAll(again);
            // A state starts with its record size in four bytes, followed by the records. The
            // length is tested first, so a short file is not read past its end.
            const int32_t recordSize = saved.size() >= 4 ? *reinterpret_cast<const int32_t*>(saved.data()) : 0;
            // With records of 24 bytes, an input file of 80 bytes must save as 4 + 3 * 24 = 76.
            // The order matters: once the saved file has four bytes and is no longer than the
            // input, memcmp can read four bytes on both sides.
            if (saved.size() < 4 || recordSize <= 0 || saved.size() > size - 1 ||
                (saved.size() - 4) % static_cast<size_t>(recordSize) != 0 ||
                std::memcmp(saved.data(), data + 1, 4) != 0) {
                std::abort();
            }
            auto* loaded = new CVornContentFinder();
            loaded->AddRef();
            Release(loaded->SetFramework(framework));
            if (IZulError* error = loaded->LoadState(VornFuzz::Wide(again).c_str())) {
                error->Release();
                // An abort is how a broken rule reaches the fuzzer as a finding; a state the
                // finder wrote itself must load.
                std::abort();
            }
            // Equal state sizes show that no record was lost or added on the way.
            if (loaded->GetStateSize() != finder->GetStateSize()) std::abort();
            loaded->Release();
        }
    }
    finder->Release();
    std::remove(path.c_str());
    std::remove(again.c_str());
    return 0;
}
