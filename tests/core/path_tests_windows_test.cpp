// FileExists and FolderExists on Windows: the search's attribute filter
// decides, so hidden and system files count as folders that hold nothing;
// names compare without case.
#include "settings/modINIHandling.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/conventions.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;

TEST(PathTests, HiddenAndSystemFilesCaseAndDrives) {
    testing::ScratchFolder tree;
    tree.file("file.exe");
    tree.file("caf\xE9.exe");
    tree.file("hidden.exe");
    tree.file("system.exe");
    ASSERT_TRUE(SetFileAttributesA((tree / "hidden.exe").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA((tree / "system.exe").c_str(), FILE_ATTRIBUTE_SYSTEM));

    struct Case {
        std::string path;  // below the fixture folder, unless it starts with a drive
        bool file;
        bool folder;
    };
    const Case cases[] = {
        {"FILE.EXE", true, false},
        {"caf\xE9.exe", true, false},
        // Not ordinary, yet there: the search leaves them out, so they count
        // as folders, which then hold nothing.
        {"hidden.exe", false, true},
        {"system.exe", false, true},
        {"C:\\", false, true},
    };
    for (const Case& c : cases) {
        const std::u16string path = fromAnsi(c.path.size() > 1 && c.path[1] == ':' ? c.path : tree / c.path);
        EXPECT_EQ(FileExists(path), c.file) << "FileExists(" << c.path << ")";
        EXPECT_EQ(FolderExists(path), c.folder) << "FolderExists(" << c.path << ")";
    }
}

TEST(PathSeparator, IsTheBackslash) { EXPECT_EQ(platform::pathSeparator(), u'\\'); }

}  // namespace
}  // namespace morvel::modINIHandling
