#include "settings/modINIHandling.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/codepage.h"
#include "platform/file_facts.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;

TEST(PathTests, TellFilesFromFoldersAndFromNothing) {
    testing::ScratchFolder tree;
    tree.file("file.exe");
    tree.file("noext");
    tree.file("\xff\xfe.exe");
    tree.file(".hidden");
    tree.folder("dir");
    tree.folder(".hiddendir");
    tree.link("linkfile", "file.exe");
    tree.link("linkdir", "dir");
    tree.link("dangling", "missing");
    tree.fifo("fifo");
    // Names that the search reads as patterns, beside names they match.
    tree.file("W*");
    tree.file("Wa");
    tree.folder("D?");
    tree.file("Dx");
    tree.file("Zebra");

    struct Case {
        std::string path;  // below the fixture folder, unless absolute
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"file.exe", true, false},
        {"noext", true, false},
        {"\xff\xfe.exe", true, false},
        {"linkfile", true, false},
        // Not ordinary, yet there: the search leaves them out, so they count
        // as folders, which then hold nothing.
        {".hidden", false, true},
        {"fifo", false, true},
        {"dir", false, true},
        {"dir/", false, true},
        {".hiddendir", false, true},
        {"linkdir", false, true},
        {"dangling", false, false},
        {"missing", false, false},
        {"file.exe/", false, false},
        {"file.exe/x", false, false},
        {"missing/file.exe", false, false},
        {"*.*", false, false},
        {"W*", true, false},
        {"D?", false, true},
        {"Z*", false, false},
        {"/", false, true},
    };
    for (const Case& c : cases) {
        const std::u16string path = fromAnsi(c.path[0] == '/' ? c.path : tree / c.path);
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
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const bool grown = ::ftruncate(fd, kLength) == 0;
        ::close(fd);
        if (!grown) GTEST_SKIP() << "this file system holds no sparse file of 5 GB";
    }
    EXPECT_EQ(platform::fileLength(fromAnsi(path)), kLength);
    EXPECT_TRUE(FileExists(fromAnsi(path)));
    EXPECT_FALSE(FolderExists(fromAnsi(path)));
}

}  // namespace
}  // namespace morvel::modINIHandling
