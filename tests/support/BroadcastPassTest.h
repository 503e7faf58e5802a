// The fixture of the tests that run the one-decoding pass on the broadcast
// recordings: the recordings in a folder of the suite, the component and the
// conversion library loaded for each test, the recording's path.
#ifndef VORN_TESTS_SUPPORT_BROADCASTPASSTEST_H
#define VORN_TESTS_SUPPORT_BROADCASTPASSTEST_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analysis/pass/AnalysisPass.h"
#include "host/Libraries.h"
#include "tests/support/BroadcastFile.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TempDir.h"

namespace VornTest {

class BroadcastPassTest : public ::testing::TestWithParam<BroadcastRecording> {
protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir();
        ASSERT_TRUE(WriteBroadcastRecordings(s_dir->Path("").string()));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!HasEncoder(GetParam().encoder)) GTEST_SKIP() << "FFmpeg lacks " << GetParam().encoder;
        std::string message;
        ASSERT_TRUE(m_libraries.Load(&message)) << message;
        m_path = s_dir->Path(GetParam().file).string();
        ASSERT_TRUE(std::filesystem::exists(m_path)) << "FFmpeg made no " << m_path;
    }
    vorn::analysis::PassServices Services() const { return {m_libraries.ComponentFactory(), m_libraries.Manager()}; }

    static inline TempDir* s_dir = nullptr;
    VornHost::Libraries m_libraries;
    std::string m_path;
};

}  // namespace VornTest

#endif
