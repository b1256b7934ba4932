// FileExists and FolderExists on what every platform has: files, folders,
// nothing, and paths through a file; the _posix and _windows tests add
// links, pipes, hidden and system entries, case and drives.
#include "settings/modINIHandling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/codepage.h"
#include "platform/conventions.h"
#include "platform/file_facts.h"
#include "scratch_folder.h"
#include "sparse_file.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;

// rel with "/" written as the platform's separator.
std::string native(std::string rel) {
    std::replace(rel.begin(), rel.end(), '/', static_cast<char>(platform::pathSeparator()));
    return rel;
}

TEST(PathTests, TellFilesFromFoldersAndFromNothing) {
    testing::ScratchFolder tree;
    tree.file("file.exe");
    tree.file("noext");
    tree.folder("dir");

    struct Case {
        std::string path;  // below the fixture folder
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"file.exe", true, false},
        {"noext", true, false},
        {"dir", false, true},
        {"dir/", false, true},
        {"missing", false, false},
        {"file.exe/x", false, false},
        {"missing/file.exe", false, false},
        {"*.*", false, false},
    };
    for (const Case& c : cases) {
        const std::u16string path = fromAnsi(tree / native(c.path));
        EXPECT_EQ(FileExists(path), c.file) << "FileExists(" << c.path << ")";
        EXPECT_EQ(FolderExists(path), c.folder) << "FolderExists(" << c.path << ")";
    }
    EXPECT_FALSE(FileExists(u""));
    EXPECT_FALSE(FolderExists(u""));
}

TEST(PathTests, AFileBeyondFourGigabytesIsAFile) {
    testing::ScratchFolder tree;
    const std::string path = tree / "big.exe";
    constexpr std::int64_t kLength = (std::int64_t{5} << 30) + 7;
    const testing::SparseFile made = testing::makeSparseFile(path, kLength);
    ASSERT_NE(made, testing::SparseFile::CannotCreate) << "cannot create " << path;
    if (made == testing::SparseFile::NotHeld) GTEST_SKIP() << "this file system holds no sparse file of 5 GB";
    EXPECT_EQ(platform::fileLength(fromAnsi(path)), kLength);
    EXPECT_TRUE(FileExists(fromAnsi(path)));
    EXPECT_FALSE(FolderExists(fromAnsi(path)));
}

}  // namespace
}  // namespace morvel::modINIHandling
