// FileExists and FolderExists on POSIX: links, pipes, dot names, names
// that are not UTF-8, and names that the search would read as patterns.
#include "settings/modINIHandling.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;

TEST(PathTests, LinksPipesDotNamesAndPatterns) {
    testing::ScratchFolder tree;
    tree.file("file.exe");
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
        {"\xff\xfe.exe", true, false},
        {"linkfile", true, false},
        // Not ordinary, yet there: the search leaves them out, so they count
        // as folders, which then hold nothing.
        {".hidden", false, true},
        {"fifo", false, true},
        {".hiddendir", false, true},
        {"linkdir", false, true},
        {"dangling", false, false},
        {"file.exe/", false, false},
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
}

}  // namespace
}  // namespace morvel::modINIHandling
