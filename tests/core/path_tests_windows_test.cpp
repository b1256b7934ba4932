// FileExists and FolderExists on Windows: the search's attribute filter
// decides, so hidden and system files count as folders that hold nothing.
#include "settings/modINIHandling.h"

#include <windows.h>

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
    tree.file("caf\xE9.exe");
    tree.file("hidden.exe");
    tree.file("system.exe");
    tree.folder("dir");
    ASSERT_TRUE(SetFileAttributesA((tree / "hidden.exe").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA((tree / "system.exe").c_str(), FILE_ATTRIBUTE_SYSTEM));

    struct Case {
        std::string path;  // below the fixture folder, unless it starts with a drive
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"file.exe", true, false},
        {"FILE.EXE", true, false},
        {"noext", true, false},
        {"caf\xE9.exe", true, false},
        // Not ordinary, yet there: the search leaves them out, so they count
        // as folders, which then hold nothing.
        {"hidden.exe", false, true},
        {"system.exe", false, true},
        {"dir", false, true},
        {"dir\\", false, true},
        {"missing", false, false},
        {"file.exe\\x", false, false},
        {"missing\\file.exe", false, false},
        {"*.*", false, false},
        {"C:\\", false, true},
    };
    for (const Case& c : cases) {
        const std::u16string path = fromAnsi(c.path.size() > 1 && c.path[1] == ':' ? c.path : tree / c.path);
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
        const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD ignored = 0;
        DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = kLength;
        const bool grown = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        CloseHandle(h);
        if (!grown) GTEST_SKIP() << "this file system holds no sparse file of 5 GB";
    }
    EXPECT_EQ(platform::fileLength(fromAnsi(path)), kLength);
    EXPECT_TRUE(FileExists(fromAnsi(path)));
    EXPECT_FALSE(FolderExists(fromAnsi(path)));
}

}  // namespace
}  // namespace morvel::modINIHandling
