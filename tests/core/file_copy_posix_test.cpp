// The backup copy on POSIX: the source's permissions, a pipe as the
// source, and a read-only target folder, as root too.
#include "platform/file_facts.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "child_wait.h"
#include "file_copy_fixture.h"
#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

unsigned permissionsOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the file
    // type. If stat fails, the zeroed structure gives 0.
    return st.st_mode & 07777;
}

TEST_F(BackupCopy, TheCopyTakesTheSourcePermissions) {
    // The fixture gives the source 0775 and the old backup 0600. A umask of 022 would turn the
    // first into 0755.
    ASSERT_EQ(copy("app.exe", "app.exe.bak"), std::nullopt);
    EXPECT_EQ(permissionsOf(tree / "app.exe.bak"), 0775u) << "the umask must not apply either";
}

TEST_F(BackupCopy, APipeAsTheSourceFailsWithoutBlocking) {
    tree.folder("busy");
    tree.file("busy/x");
    tree.fifo("pipe");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test.
    expectFailureLeavesAllAlone("source is a pipe, which must not block", "pipe", "app.exe.bak", "Invalid argument");
    EXPECT_EQ(namesIn(tree / "busy"), std::set<std::string>{"x"});
}

TEST_F(BackupCopy, ReadOnlyTargetFolderIsReported) {
    tree.folder("ro");
    tree.file("ro/app.exe.bak", "old");
    ::chmod((tree / "ro").c_str(), 0555);
    const std::string from = tree / "app.exe";
    const std::string to = tree / "ro/app.exe.bak";

    int code = 0;
    if (::geteuid() != 0) {
        const auto failed = copyFileReplacing(fromAnsi(from), fromAnsi(to));
        code = failed ? failed->systemCode : 0;
    } else {
        // Root writes into read-only folders; the copy must run as somebody
        // who does not.
        ::chmod(tree.root().c_str(), 0755);
        // The child can hand back only its exit status, so the error code travels as that number,
        // with 0 for a copy that succeeded.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, since a process that has given up root may no longer change
            // it. 255 marks this failure, and _exit keeps the child from running the parent's
            // destructors and exit handlers.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
            const auto failed = copyFileReplacing(fromAnsi(from), fromAnsi(to));
            ::_exit(failed ? failed->systemCode : 0);
        }
        int status = 0;
        ASSERT_TRUE(testing::waitForChild(child, status, "the copy as an ordinary user"));
        // The exit status means something only if the child ended by itself and not by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        code = WEXITSTATUS(status);
        if (code == 255) GTEST_SKIP() << "cannot drop root rights here";
    }
    EXPECT_EQ(code, EACCES);
    EXPECT_EQ(contentOf(to), "old");
    // No temporary copy may be left beside the old backup.
    EXPECT_EQ(namesIn(tree / "ro"), std::set<std::string>{"app.exe.bak"});
}

// Only the name itself counts: what a link leads to, or whether it leads
// anywhere, does not; a hard link is the file itself.
TEST(FileFacts, LinksAreToldWithoutFollowingThem) {
    testing::ScratchFolder tree;
    tree.file("file");
    tree.folder("folder");
    tree.link("to file", "file");
    tree.link("to folder", "folder");
    tree.link("to nothing", "nothing");
    // A hard link is a second name for the same file, so isLink says false and the identity equals
    // that of file.
    ASSERT_EQ(::link((tree / "file").c_str(), (tree / "hard").c_str()), 0);
    struct Case {
        const char* name;
        bool link;
    };
    const Case cases[] = {{"file", false},      {"folder", false},    {"hard", false},   {"to file", true},
                          {"to folder", true}, {"to nothing", true}, {"missing", false}};
    for (const Case& c : cases) EXPECT_EQ(isLink(fromAnsi(tree / c.name)), c.link) << c.name;
    EXPECT_FALSE(isLink(u""));
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "hard")), fileIdentity(fromAnsi(tree / "file")));
    // Unlike isLink, fileIdentity follows a symbolic link to the file behind it.
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "to file")), fileIdentity(fromAnsi(tree / "file")));
    EXPECT_NE(fileIdentity(fromAnsi(tree / "folder")), fileIdentity(fromAnsi(tree / "file")));
}

}  // namespace
}  // namespace morvel::platform
