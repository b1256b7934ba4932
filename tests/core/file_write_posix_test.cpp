// Whole-file writes where they rely on POSIX: the permission bits of an old
// file and of a new one, a link at the name, and a failed write that names
// the file the user chose.
#include "platform/file_write.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "child_process_run.h"
#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// An old file keeps its bits whatever the umask; a new one takes 0666 less
// the umask of the moment.
TEST(FileWrite, PermissionBits) {
    struct Case {
        const char* what;
        std::optional<mode_t> old;  // none: no file before
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"a private old file", 0600, 022, 0600},
        {"an old file open to the group", 0664, 077, 0664},
        {"a new file, umask 022", std::nullopt, 022, 0644},
        {"a new file, umask 027", std::nullopt, 027, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchFolder folder;
        const std::string path = folder / "log.txt";
        if (c.old) {
            folder.file("log.txt", "old");
            ASSERT_EQ(::chmod(path.c_str(), *c.old), 0);
        }
        // In a child: the umask is the whole process's.
        EXPECT_TRUE(testing::runInChildProcess([&] {
            ::umask(c.umask);
            return !writeFileReplacing(fromAnsi(path), "new");
        }));
        EXPECT_EQ(bytesOf(path), "new");
        EXPECT_EQ(modeOf(path), c.expected);
        EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"log.txt"});
    }
}

// A link at the name becomes the new file; what it pointed to stays.
TEST(FileWrite, ALinkIsReplacedNotWrittenThrough) {
    const testing::ScratchFolder folder;
    folder.file("elsewhere.txt", "kept");
    const std::string link = folder / "log.txt";
    ASSERT_EQ(::symlink((folder / "elsewhere.txt").c_str(), link.c_str()), 0);
    EXPECT_EQ(writeFileReplacing(fromAnsi(link), "new"), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(bytesOf(link), "new");
    EXPECT_EQ(bytesOf(folder / "elsewhere.txt"), "kept");
}

// A write cut short by a file size limit: the message names the chosen file
// (not the temporary), the old file stays and no temporary is left.
TEST(FileWrite, AFailedWriteNamesTheChosenFile) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "log.txt";
    folder.file("log.txt", "old log");
    EXPECT_TRUE(testing::runInChildProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        const auto failure = writeFileReplacing(fromAnsi(path), std::string(1000, 'x'));
        const std::u16string start = fromAnsi("Cannot write " + path + ": ");
        if (!failure || !failure->starts_with(start) || failure->size() <= start.size()) {
            std::fprintf(stderr, "message: %s\n", failure ? toAnsi(*failure).c_str() : "(none)");
            return false;
        }
        return true;
    }));
    EXPECT_EQ(bytesOf(path), "old log");
    EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"log.txt"});
}

}  // namespace
}  // namespace morvel::platform
