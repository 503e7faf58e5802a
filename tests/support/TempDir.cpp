/*
 * Creates uniquely named folders under the system's temporary path, deletes them with their
 * contents, and reads or writes whole files in binary mode. A file that can't be opened reads as
 * empty, without an error.
 */
#include "tests/support/TempDir.h"

#include <atomic>
#include <chrono>
#include <random>

namespace VornTest {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter separates folders made within one process; the random number and clock separate
    // processes running at once. Failure to create the folder throws.
    m_path = std::filesystem::temp_directory_path() /
             ("vorn-test-" + std::to_string(random()) + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, as an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(m_path, ignored);
}

std::basic_string<VornCom::VornChar> TempDir::Wide(const std::string& name) const {
    const auto wide = Path(name).u16string();
    // Copied unit by unit, since VornChar may be a type other than char16_t.
    return std::basic_string<VornCom::VornChar>(wide.begin(), wide.end());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    // Replaces the contents of an existing file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace VornTest
