#include "platform/file_facts.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "child_wait.h"
#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned permissionsOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Every name in folder, hidden ones too: a left-over temporary copy shows.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class BackupCopy : public ::testing::Test {
protected:
    void SetUp() override {
        // Longer than one copy buffer, and shorter than the old backup, so
        // that a copy written over the old file in place would show its tail.
        for (int i = 0; i < 600'000; ++i) source += static_cast<char>('a' + i % 23);
        tree.file("app.exe", source);
        ::chmod((tree / "app.exe").c_str(), 0775);
        tree.file("app.exe.bak", std::string(1'000'000, 'o'));
        ::chmod((tree / "app.exe.bak").c_str(), 0600);
    }

    std::optional<CopyFailure> copy(const std::string& from, const std::string& to) {
        return copyFileReplacing(fromAnsi(tree / from), fromAnsi(tree / to));
    }

    testing::ScratchFolder tree;
    std::string source;
};

TEST_F(BackupCopy, ReplacesTheTargetWholeWithTheSourcePermissions) {
    ASSERT_EQ(copy("app.exe", "app.exe.bak"), std::nullopt);
    EXPECT_EQ(contentOf(tree / "app.exe.bak"), source);
    EXPECT_EQ(permissionsOf(tree / "app.exe.bak"), 0775u) << "the umask must not apply either";

    ASSERT_EQ(copy("app.exe", "new.bak"), std::nullopt);
    EXPECT_EQ(contentOf(tree / "new.bak"), source);
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"app.exe", "app.exe.bak", "new.bak"}));
}

TEST_F(BackupCopy, FailureIsReportedAndLeavesTheOldTargetAlone) {
    tree.folder("dir");
    tree.folder("busy");
    tree.file("busy/x");
    tree.fifo("pipe");
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string reason;
    };
    const Case cases[] = {
        {"missing source", "missing.exe", "app.exe.bak", "No such file or directory"},
        {"source is a folder", "dir", "app.exe.bak", "Is a directory"},
        {"source is a pipe, which must not block", "pipe", "app.exe.bak", "Invalid argument"},
        {"target folder missing", "app.exe", "nofolder/app.exe.bak", "No such file or directory"},
        {"target is a folder in use", "app.exe", "busy", "directory"},
    };
    const auto before = namesIn(tree.root());
    for (const Case& c : cases) {
        const auto failed = copy(c.from, c.to);
        ASSERT_NE(failed, std::nullopt) << c.what;
        EXPECT_NE(failed->systemCode, 0) << c.what;
        const std::string description = toAnsi(failed->description);
        EXPECT_NE(description.find(c.reason), std::string::npos) << c.what << ": " << description;
        EXPECT_EQ(contentOf(tree / "app.exe.bak"), std::string(1'000'000, 'o')) << c.what;
        EXPECT_EQ(namesIn(tree.root()), before) << c.what;
        EXPECT_EQ(namesIn(tree / "busy"), std::set<std::string>{"x"}) << c.what;
    }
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
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
            const auto failed = copyFileReplacing(fromAnsi(from), fromAnsi(to));
            ::_exit(failed ? failed->systemCode : 0);
        }
        int status = 0;
        ASSERT_TRUE(testing::waitForChild(child, status, "the copy as an ordinary user"));
        ASSERT_TRUE(WIFEXITED(status));
        code = WEXITSTATUS(status);
        if (code == 255) GTEST_SKIP() << "cannot drop root rights here";
    }
    EXPECT_EQ(code, EACCES);
    EXPECT_EQ(contentOf(to), "old");
    EXPECT_EQ(namesIn(tree / "ro"), std::set<std::string>{"app.exe.bak"});
}

}  // namespace
}  // namespace morvel::platform
