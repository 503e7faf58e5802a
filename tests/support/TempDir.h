// A fresh folder for the files a test writes, removed afterwards.
#ifndef VORN_TESTS_TEMPDIR_H
#define VORN_TESTS_TEMPDIR_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "VornTypes.h"

namespace VornTest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path Path(const std::string& name) const { return m_path / std::filesystem::u8path(name); }
    // The UTF-16 form of Path(name), as the component's interfaces take it.
    std::basic_string<VornCom::VornChar> Wide(const std::string& name) const;

private:
    std::filesystem::path m_path;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::filesystem::path& path);

}  // namespace VornTest

#endif
