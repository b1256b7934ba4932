// The backup copy on every platform: an old backup replaced whole, and a
// failed copy that leaves it and its folder alone. The _posix and _windows
// tests add permissions, pipes, read-only folders and attributes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "file_copy_fixture.h"
#include "platform/conventions.h"

namespace morvel::platform {
namespace {

TEST_F(BackupCopy, ReplacesTheTargetWhole) {
    ASSERT_EQ(copy("app.exe", "app.exe.bak"), std::nullopt);
    EXPECT_EQ(contentOf(tree / "app.exe.bak"), source);
    ASSERT_EQ(copy("app.exe", "new.bak"), std::nullopt);
    EXPECT_EQ(contentOf(tree / "new.bak"), source);
    EXPECT_EQ(namesIn(tree.root()), (std::set<std::string>{"app.exe", "app.exe.bak", "new.bak"}));
}

// A restored backup must look like the file that was packed.
TEST_F(BackupCopy, TheCopyKeepsTheModificationTime) {
    namespace fs = std::filesystem;
    const fs::file_time_type time = fs::last_write_time(tree / "app.exe") - std::chrono::hours(24 * 400);
    fs::last_write_time(tree / "app.exe", time);
    for (const ExistingTarget existing : {ExistingTarget::Replace, ExistingTarget::Refuse}) {
        const std::string to = existing == ExistingTarget::Replace ? "app.exe.bak" : "new.bak";
        SCOPED_TRACE(to);
        ASSERT_EQ(copyFile(fromAnsi(tree / "app.exe"), fromAnsi(tree / to), existing), std::nullopt);
        EXPECT_EQ(timeOf(tree / to), time);
        EXPECT_EQ(contentOf(tree / to), source);
    }
}

TEST_F(BackupCopy, FailureIsReportedAndLeavesTheOldTargetAlone) {
    tree.folder("dir");
    tree.folder("busy");
    const std::string separator(1, static_cast<char>(pathSeparator()));
    tree.file("busy" + separator + "x");
    struct Case {
        const char* what;
        std::string from;
        std::string to;
        std::string reason;  // in the POSIX description
    };
    const Case cases[] = {
        {"missing source", "missing.exe", "app.exe.bak", "No such file or directory"},
        {"source is a folder", "dir", "app.exe.bak", "Is a directory"},
        {"target folder missing", "app.exe", "nofolder" + separator + "app.exe.bak", "No such file or directory"},
        {"target is a folder in use", "app.exe", "busy", "directory"},
    };
    for (const Case& c : cases) {
        expectFailureLeavesAllAlone(c.what, c.from, c.to, c.reason);
        EXPECT_EQ(namesIn(tree / "busy"), std::set<std::string>{"x"}) << c.what;
    }
}

}  // namespace
}  // namespace morvel::platform
