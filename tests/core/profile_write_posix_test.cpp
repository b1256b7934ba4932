// Profile writes where they rely on POSIX: permission bits, links, a file
// size limit, a writer that is no longer root, and the new files that
// killed writers leave.
#include "platform/profile_file.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "child_process_run.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

// A file that can't be opened gives nullopt, which equals no string, so a lost file can't pass for
// an empty one.
std::optional<std::string> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives names only, sorted by the set, because a folder is listed in no fixed order. Comparing
// with the full set also catches a leftover nobody thought of.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(ProfileWrite, KeepsPermissionBits) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    folder.file("Settings.ini", "[A]\r\nk=1\r\n");
    // 0640 is neither the 0644 that a usual umask leaves a new file nor the 0600 of mkstemp, so
    // the bits can only match if the writer carries them over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeProfileString("A", "k", "2", path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type from st_mode and keeps the set-id and sticky bits along with
    // the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Renaming a new file over the link's own name would replace the link and leave the real file with
// k=1. The write has to reach the file behind the link.
TEST(ProfileWrite, LinkStaysALinkAndItsTargetChanges) {
    const testing::ScratchFolder folder;
    folder.folder("real");
    folder.file("real/Settings.ini", "[A]\r\nk=1\r\n");
    folder.link("Settings.ini", "real/Settings.ini");
    ASSERT_TRUE(writeProfileString("A", "k", "2", folder / "Settings.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Settings.ini"));
    EXPECT_EQ(bytesOf(folder / "real/Settings.ini"), "[A]\r\nk=2\r\n");
    // The target's folder is the one checked for leftovers.
    EXPECT_EQ(namesIn(folder / "real"), std::set<std::string>{"Settings.ini"});
}

// A failure after the new file was begun must take that file away again.
TEST(ProfileWrite, FailedWriteLeavesOldFileAndNoNewOne) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    const std::string before = "[A]\r\nk=1\r\n";
    folder.file("Settings.ini", before);
    // The limit and the ignored signal would last for the rest of the test program, so they are
    // set in a child process.
    const bool written = testing::runInChildProcess([&] {
        // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write fail with
        // an error that the writer can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // In bytes: the old file has 10 and fits, the new one would have 1009 and fails partway.
        const rlimit limit{64, 64};
        // True counts as a finished write, so the test fails if the limit could not be set.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return true;
        return writeProfileString("A", "k", std::string(1000, 'x'), path);
    });
    EXPECT_FALSE(written);
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"Settings.ini"});
}

TEST(ProfileWrite, ReadOnlyFileIsLeftAlone) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    folder.file("Settings.ini", "[A]\r\nk=1\r\n");
    // With 0755 other users may enter the folder, so the folder itself doesn't hide the file from
    // the child.
    ASSERT_EQ(::chmod(folder.root().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root may write a file whatever its mode bits say, so the refusal shows only in a writer that
    // is not root.
    EXPECT_FALSE(testing::runInChildProcess([&] { return writeProfileString("A", "k", "2", path); }, true));
    EXPECT_EQ(bytesOf(path), "[A]\r\nk=1\r\n");
}

// The three names differ in one part each: only the one with both this file's name and the ending
// Ab12Cd goes. There is no Settings.ini at first, so the clean-up is checked on a write that
// creates the file.
TEST(ProfileWrite, RemovesNewFilesThatKilledWritersLeft) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    folder.file("Settings.ini.tmp-Ab12Cd", "[A]\r\nk=half");
    folder.file("Settings.ini.tmp-keep", "not one of ours");
    folder.file("Other.ini.tmp-Ab12Cd", "another file's");
    ASSERT_TRUE(writeProfileString("A", "k", "1", path));
    EXPECT_EQ(namesIn(folder.root()),
              (std::set<std::string>{"Settings.ini", "Settings.ini.tmp-keep", "Other.ini.tmp-Ab12Cd"}));
}

}  // namespace
}  // namespace morvel::platform
