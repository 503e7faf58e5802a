// Trace lines, debugger messages and files by UTF-16 path.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/Capture.h"
#include "platform/File.h"
#include "tests/support/TempDir.h"

namespace VornPlatform {
namespace {

TEST(Trace, FormatsIntoTheInstalledSink) {
    VornTest::TraceCapture capture;
    Trace("%s %d %.3f \n", "level", 7, 0.25);
    // At 2000 characters the line is longer than a small fixed buffer would hold, so the
    // comparison fails if formatting cuts it short.
    const std::string big(2000, 'y');
    Trace("%s\n", big.c_str());
    EXPECT_EQ(capture.Text(), "level 7 0.250 \n" + big + "\n");
}

TEST(DebugOutput, GoesToTheInstalledSinkThenBackToTheSystem) {
    {
        // The capture lives only inside this block, so that its sink is gone before the last
        // message is sent.
        VornTest::DebugCapture capture;
        DebugOutput(VORN_TEXT("Audio scan"));
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0], "Audio scan");
    }
    DebugOutput(VORN_TEXT("after the capture"));  // the system's channel: must not crash
}

TEST(File, OpensByUtf16Path) {
    VornTest::TempDir dir;
    const auto path = dir.Wide("caf\xC3\xA9-\xE2\x99\xAA.txt");
    std::FILE* file = OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("bytes", file);
    std::fclose(file);
    // Read back through the UTF-8 form of the same name, so a path garbled on opening would leave
    // this file missing.
    EXPECT_EQ(VornTest::ReadText(dir.Path("caf\xC3\xA9-\xE2\x99\xAA.txt")), "bytes");

    EXPECT_EQ(OpenFile(nullptr, "rb"), nullptr);
    EXPECT_EQ(OpenFile(VORN_TEXT(""), "rb"), nullptr);
    EXPECT_EQ(OpenFile(dir.Wide("missing").c_str(), "rb"), nullptr);
}

}  // namespace
}  // namespace VornPlatform
