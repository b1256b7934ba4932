// The backup copy on Windows: CopyFileA to a name beside the target, moved
// over it, so that an old backup is replaced whole.
#include "platform/file_facts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "file_copy_fixture.h"
#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

// The copy of a read-only file cannot be opened for writing; it still
// gets the source's time.
TEST_F(BackupCopy, KeepsTheReadOnlyAttributeAndTheTimeOfTheSource) {
    const std::filesystem::file_time_type time =
        std::filesystem::last_write_time(tree / "app.exe") - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(tree / "app.exe", time);
    ASSERT_TRUE(SetFileAttributesA((tree / "app.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(copy("app.exe", "app.exe.bak"), std::nullopt);
    EXPECT_NE(GetFileAttributesA((tree / "app.exe.bak").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(contentOf(tree / "app.exe.bak"), source);
    EXPECT_EQ(timeOf(tree / "app.exe.bak"), time);
}

TEST(FileFacts, LengthAttributesAndIdentity) {
    testing::ScratchFolder tree;
    tree.file("five", "12345");
    tree.folder("dir");
    EXPECT_EQ(fileLength(fromAnsi(tree / "five")), 5);
    EXPECT_EQ(fileAttributes(fromAnsi(tree / "five")).value_or(kAttrDirectory) & kAttrDirectory, 0u);
    EXPECT_NE(fileAttributes(fromAnsi(tree / "dir")).value_or(0) & kAttrDirectory, 0u);
    EXPECT_TRUE(fileLength(fromAnsi(tree / "dir")).has_value());
    EXPECT_EQ(fileLength(fromAnsi(tree / "missing")), std::nullopt);
    EXPECT_EQ(fileLength(u""), std::nullopt);
    EXPECT_EQ(fileLength(fromAnsi(tree / "five") + u'\0' + u"x"), std::nullopt);

    const auto a = fileIdentity(fromAnsi(tree / "five"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "dir\\..\\FIVE")), a) << "another path to the same file";
    EXPECT_NE(fileIdentity(fromAnsi(tree / "dir")), a);
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "missing")), std::nullopt);

    // A hard link is the file itself; neither it nor a plain entry is a link.
    ASSERT_TRUE(CreateHardLinkA((tree / "hard").c_str(), (tree / "five").c_str(), nullptr));
    EXPECT_EQ(fileIdentity(fromAnsi(tree / "hard")), a);
    for (const char* name : {"five", "hard", "dir", "missing"}) EXPECT_FALSE(isLink(fromAnsi(tree / name))) << name;
}

}  // namespace
}  // namespace morvel::platform
