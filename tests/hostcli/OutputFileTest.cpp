// The tool's output files: the target changes only when a complete file is
// committed onto it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "host/OutputFile.h"
#include "tests/support/TempDir.h"

namespace VornTest {
namespace {

using VornHost::OutputFile;

// Counts what lies directly in the folder, so a working file left behind shows as one entry too
// many. The {} becomes the end iterator.
size_t EntriesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(OutputFile, TargetChangesOnlyOnCommit) {
    TempDir dir;
    const std::string target = dir.Path("result.txt").string();
    WriteBytes(target, {'o', 'l', 'd'});
    // Set by chmod because a umask does not alter it. 0640 differs from the common default 0644,
    // so finding it after the commit shows that the mode came from the old target.
    chmod(target.c_str(), 0640);
    {
        OutputFile file(target);
        std::string message;
        ASSERT_TRUE(file.Open(&message)) << message;
        EXPECT_NE(file.Path(), target);
        // The working file must share the target's folder: a rename inside one folder stays on one
        // file system and can replace the target in one step.
        EXPECT_EQ(std::filesystem::path(file.Path()).parent_path(), dir.Path("result.txt").parent_path());
        std::fputs("new", file.Stream());
        EXPECT_EQ(ReadText(target), "old");
        // Two entries while writing, the old target and the working file. After the commit one is
        // left, because the working file has taken the target's name.
        EXPECT_EQ(EntriesIn(dir.Path("")), 2u);
        ASSERT_TRUE(file.Commit(&message)) << message;
    }
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(EntriesIn(dir.Path("")), 1u);
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);  // the target's permissions are kept
}

TEST(OutputFile, WithoutCommitNothingChangesAndNothingIsLeft) {
    TempDir dir;
    const std::string kept = dir.Path("kept.txt").string();
    WriteBytes(kept, {'o', 'l', 'd'});
    // The first pass leaves the cleanup to the destructor, the second calls Discard and then runs
    // the destructor on a file already discarded.
    for (bool discard : {false, true}) {
        OutputFile file(kept);
        std::string message;
        ASSERT_TRUE(file.Open(&message));
        std::fputs("partial", file.Stream());
        // Pushes the buffered text out, so that a partly written file really exists when it is
        // dropped.
        std::fflush(file.Stream());
        if (discard) file.Discard();
    }
    {
        // A writer that takes the name, as the component's SaveState does.
        OutputFile file(dir.Path("new.state").string());
        std::string message;
        ASSERT_TRUE(file.Open(&message));
        WriteBytes(file.Path(), {1, 2, 3});
    }
    EXPECT_EQ(ReadText(kept), "old");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("new.state")));
    EXPECT_EQ(EntriesIn(dir.Path("")), 1u);
}

TEST(OutputFile, FailuresSayWhichFileAndWhy) {
    TempDir dir;
    OutputFile missing(dir.Path("no/folder.txt").string());
    std::string message;
    EXPECT_FALSE(missing.Open(&message));
    // The message names the target the caller asked for, not the working file's path.
    EXPECT_EQ(message, "cannot write '" + dir.Path("no/folder.txt").string() + "': No such file or directory");

    // The folder goes away before the rename: the commit fails, cleanly.
    std::filesystem::create_directories(dir.Path("gone"));
    OutputFile file(dir.Path("gone/result.txt").string());
    ASSERT_TRUE(file.Open(&message));
    std::fputs("new", file.Stream());
    std::filesystem::remove_all(dir.Path("gone"));
    EXPECT_FALSE(file.Commit(&message));
    // rfind with position 0 matches only at the start of the message, so the reason after the
    // colon is left open.
    EXPECT_EQ(message.rfind("cannot write '" + dir.Path("gone/result.txt").string() + "': ", 0), 0u) << message;
}

// A device or a pipe is written as it is: it cannot be replaced.
TEST(OutputFile, ANonRegularTargetIsWrittenDirectly) {
    OutputFile file("/dev/null");
    std::string message;
    ASSERT_TRUE(file.Open(&message)) << message;
    EXPECT_EQ(file.Path(), "/dev/null");
    std::fputs("gone", file.Stream());
    EXPECT_TRUE(file.Commit(&message)) << message;
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    // Still a character device: a rename onto the path would have left a regular file there.
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

}  // namespace
}  // namespace VornTest
