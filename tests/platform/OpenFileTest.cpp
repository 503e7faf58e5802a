// Files are opened by UTF-16 path: _wfopen on Windows, the UTF-8 form of the
// path elsewhere. A name outside ASCII must reach the file system intact.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/File.h"
#include "tests/support/TempDir.h"

namespace VornPlatform {
namespace {

TEST(OpenFile, RefusesMissingArguments) {
    VornTest::TempDir dir;
    EXPECT_EQ(OpenFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(OpenFile(VORN_TEXT(""), "wb"), nullptr);
    EXPECT_EQ(OpenFile(dir.Wide("x.bin").c_str(), nullptr), nullptr);
    EXPECT_EQ(OpenFile(dir.Wide("missing.bin").c_str(), "rb"), nullptr);
}

TEST(OpenFile, NonAsciiNameRoundTrips) {
    VornTest::TempDir dir;
    const std::string name = "\xC3\xA9t\xC3\xA9-\xD0\xBC\xD0\xB8\xD1\x80-\xE6\x97\xA5-\xF0\x9F\x8E\xB5.bin";
    const auto path = dir.Wide(name);

    std::FILE* out = OpenFile(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Binary mode: "\n" stays one byte.
    EXPECT_EQ(std::fwrite("a\nb", 1, 3, out), 3u);
    EXPECT_EQ(std::fclose(out), 0);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
        names.push_back(entry.path().filename().u8string());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});

    std::FILE* in = OpenFile(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char bytes[16] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, in), 3u);
    std::fclose(in);
    EXPECT_EQ(std::string(bytes, 3), "a\nb");
}

}  // namespace
}  // namespace VornPlatform
