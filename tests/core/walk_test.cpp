// The folder walk: the ordinary files below a dropped folder, depth first,
// in the order of the Windows file system on every platform. Hidden means
// a name that starts with "." on POSIX and the hidden or system attribute
// on Windows; the rows that differ are the platforms' own entries (links
// and pipes, names that differ in case alone).
#include "files/modAllFilesInFolders.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/conventions.h"
#include "platform/path_limit.h"
#include "scratch_folder.h"
#include "wide_entries.h"
#include "settings/modINIHandling.h"

namespace morvel::modAllFilesInFolders {
namespace {

using platform::fromAnsi;
using platform::toAnsi;
using Paths = std::vector<std::string>;

#ifdef _WIN32
const std::string kOddName = "caf\xE9 name";  // in the ANSI code page
const std::string kHiddenFile = "h", kHiddenDir = "HD";
#else
const std::string kOddName = "\xff name";  // not UTF-8
const std::string kHiddenFile = ".h", kHiddenDir = ".hd";
#endif

// rel, written with "/", with the platform's separator.
std::string native(std::string rel) {
    std::replace(rel.begin(), rel.end(), '/', static_cast<char>(platform::pathSeparator()));
    return rel;
}

Paths asBytes(const TextList& list) {
    Paths paths;
    for (const auto& entry : list) paths.push_back(toAnsi(entry));
    return paths;
}

// A tree with a dropped folder A whose plain part is a1, a2, S/s1, S/T/t1,
// U/u1, and everything around it that the walk must leave out or handle.
class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"A", "A/S", "A/S/T", "A/U", "A/E", "A/E/F"}) tree.folder(native(folder));
        tree.folder(native("A/" + kHiddenDir));
        for (const char* file : {"A/a1", "A/a2", "A/b c.txt", "A/S/s1", "A/S/T/t1", "A/U/u1"})
            tree.file(native(file));
        for (const std::string& file : {"A/U/" + kOddName, "A/" + kHiddenFile, "A/" + kHiddenDir + "/x"})
            tree.file(native(file));
#ifdef _WIN32
        tree.file("A\\sys");
        ASSERT_TRUE(SetFileAttributesA((tree / ("A\\" + kHiddenFile)).c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetFileAttributesA((tree / "A\\sys").c_str(), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetFileAttributesA((tree / ("A\\" + kHiddenDir)).c_str(),
                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
#else
        tree.fifo("A/p");
        tree.link("A/dang", "missing");
        tree.link("A/lf", "a1");
        tree.link("A/L", "S/T");
        tree.link("A/U/back", "..");
#endif
    }

    // Paths below the fixture folder; no paths at all is the empty list.
    Paths below(const Paths& rels) const {
        if (rels.empty()) return {""};
        Paths paths;
        for (const auto& rel : rels) paths.push_back(tree / native(rel));
        return paths;
    }

    testing::ScratchFolder tree;
};

TEST_F(Walk, ListsOrdinaryFilesDepthFirst) {
#ifdef _WIN32
    const Paths wholeA = {"A/a1", "A/a2", "A/b c.txt", "A/S/s1", "A/S/T/t1", "A/U/" + kOddName, "A/U/u1"};
#else
    const Paths wholeA = {"A/a1",     "A/a2",     "A/b c.txt", "A/lf",  "A/L/t1",
                          "A/S/s1",   "A/S/T/t1", "A/U/u1",    "A/U/" + kOddName};
#endif
    struct Case {
        std::string folder;  // below the fixture folder
        bool subfolders;
        Paths result;
    };
    const Case cases[] = {
        {"A", true, wholeA},
        {"A/", true, wholeA},
        {"A/S/T", false, {"A/S/T/t1"}},
        {"A/E", true, {}},
        // Hidden (on Windows a drop would take it for a folder): the walk
        // into it finds its files.
        {"A/" + kHiddenDir, false, {"A/" + kHiddenDir + "/x"}},
        {"A/a1", true, {}},
        {"A/missing", true, {}},
#ifdef _WIN32
        {"A", false, {"A/a1", "A/a2", "A/b c.txt"}},
#else
        {"A", false, {"A/a1", "A/a2", "A/b c.txt", "A/lf"}},
        {"A/L", true, {"A/L/t1"}},
        // The link back leads to A, which is not on the way down from U, so
        // A is walked once; inside it U is, and is left out.
        {"A/U",
         true,
         {"A/U/u1", "A/U/" + kOddName, "A/U/back/a1", "A/U/back/a2", "A/U/back/b c.txt", "A/U/back/lf",
          "A/U/back/L/t1", "A/U/back/S/s1", "A/U/back/S/T/t1"}},
        {"A/p", true, {}},
        {"A/dang", true, {}},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asBytes(AllFilesInFolder(fromAnsi(tree / native(c.folder)), c.subfolders)), below(c.result))
            << "walk of " << c.folder << (c.subfolders ? " with" : " without") << " subfolders";
    }
}

TEST_F(Walk, EveryPathItListsPassesFileExists) {
    // The drop tests each entry again; a name outside ASCII must survive the
    // way into program text and back.
    for (const auto& entry : AllFilesInFolder(fromAnsi(tree / "A"), true)) {
        EXPECT_TRUE(modINIHandling::FileExists(entry)) << toAnsi(entry);
    }
}

// Backup copies and packer temporaries of a file beside them are left out
// (a run would pack them) and counted, in every folder of the walk; the
// same names without their file are listed.
TEST(WalkOfCopies, LeavesOutCopiesOfAFileBesideThem) {
    const testing::ScratchFolder tree;
    tree.folder("D");
    tree.folder(native("D/S"));
    tree.folder(native("D/T"));
    // data.001 is the user's own: the packer takes a number only after
    // data.upx, and ls.002 only after ls.001.
    for (const char* file : {"D/big1.exe", "D/big1.exe.bak", "D/big1.exe.bak.1", "D/big1.upx", "D/ls", "D/ls.upx",
                             "D/ls.000", "D/ls.002", "D/data.bin", "D/data.001", "D/S/a.tar.gz", "D/S/a.tar.upx", "D/S/a.tar.gz.bak", "D/T/q.upx", "D/T/q.exe.bak"})
        tree.file(native(file));
    // Windows takes names without case: this is a backup of a.tar.gz there.
    tree.file(native("D/S/A.TAR.GZ.BAK.2"));
#ifdef _WIN32
    const std::int64_t leftInD = 5, leftInS = 3;
#else
    const std::int64_t leftInD = 5, leftInS = 2;
#endif
    struct Case {
        bool subfolders;
        Paths listed;
        std::int64_t leftOut;
    };
#ifdef _WIN32
    const Paths s = {"D/S/a.tar.gz"};
#else
    const Paths s = {"D/S/a.tar.gz", "D/S/A.TAR.GZ.BAK.2"};
#endif
    const Paths d = {"D/big1.exe", "D/data.001", "D/data.bin", "D/ls", "D/ls.002"};
    Paths all = d;
    all.insert(all.end(), s.begin(), s.end());
    for (const char* t : {"D/T/q.exe.bak", "D/T/q.upx"}) all.push_back(t);
    const Case cases[] = {
        {false, d, leftInD},
        {true, all, leftInD + leftInS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subfolders ? "with subfolders" : "without subfolders");
        std::int64_t leftOut = -1;
        const TextList found = AllFilesInFolder(fromAnsi(tree / "D"), c.subfolders, &leftOut);
        Paths expected;
        for (const std::string& rel : c.listed) expected.push_back(tree / native(rel));
        EXPECT_EQ(asBytes(found), expected);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

// A name the code page cannot hold is left out of the walk and given to the
// caller with its folder, a subfolder's with its separator and nothing
// from inside it; on POSIX it is listed like any other.
TEST(WalkBeyondTheCodePage, LeavesOutAndGivesNamesTheCodePageCannotHold) {
    const testing::ScratchFolder tree;
    testing::WideEntries entries(fromAnsi(tree.root()));
    const std::u16string sep(1, platform::pathSeparator());
    for (const std::u16string& f : {std::u16string(u"D"), u"D" + sep + u"S", u"D" + sep + u"\u03A3"}) entries.folder(f);
    for (const std::u16string& f : {u"D" + sep + u"a.exe", u"D" + sep + u"\u65E5\u672C.exe",
                                    u"D" + sep + u"S" + sep + u"\u03A9mega.exe", u"D" + sep + u"\u03A3" + sep + u"in.exe"})
        entries.file(f);
    const std::u16string d = entries / u"D" + sep;
    struct Case {
        bool subfolders;
        std::vector<std::u16string> listed, unreachable;
    };
#ifdef _WIN32
    const Case cases[] = {
        {false, {d + u"a.exe"}, {d + u"\u65E5\u672C.exe"}},
        {true, {d + u"a.exe"}, {d + u"\u03A3" + sep, d + u"\u65E5\u672C.exe", d + u"S" + sep + u"\u03A9mega.exe"}},
    };
#else
    const Case cases[] = {
        {false, {d + u"a.exe", d + u"\u65E5\u672C.exe"}, {}},
        {true,
         {d + u"a.exe", d + u"\u65E5\u672C.exe", d + u"S" + sep + u"\u03A9mega.exe", d + u"\u03A3" + sep + u"in.exe"},
         {}},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subfolders ? "with subfolders" : "without subfolders");
        std::vector<std::u16string> unreachable = {u"from before"};
        const TextList found = AllFilesInFolder(entries / u"D", c.subfolders, nullptr, &unreachable);
        EXPECT_EQ(found, c.listed);
        EXPECT_EQ(unreachable, c.unreachable);
    }
}

// A path longer than the packer can be given is still listed, so that the
// run can say why it does not pack it.
TEST(WalkOfLongPaths, ListsAPathLongerThanThePackerTakes) {
    const testing::ScratchFolder tree;
    testing::WideEntries entries(fromAnsi(tree.root()));
    const std::u16string rel = entries.deepFile(platform::packerPathLimit().longest + 1);
    const std::size_t top = rel.find(platform::pathSeparator());
    ASSERT_NE(top, std::u16string::npos);
    EXPECT_EQ(AllFilesInFolder(entries / rel.substr(0, top), true), TextList{entries / rel});
}

TEST(WalkOrder, NamesFoldToUpperCase) {
    struct Case {
        const char* what;
        std::vector<std::string> names;  // in the order expected
    };
    // "[", "^", "_" and "`" lie between "Z" and "a": after every letter once
    // letters fold up, before them when they fold down. "~" and "{" lie
    // after "z" either way; digits and "@" before "A".
    const Case cases[] = {
        {"signs between the capitals and the small letters", {"A", "b", "Z", "[x", "^c", "_b", "`d"}},
        {"inside a name", {"aa", "ab", "az", "a[", "a_"}},
        {"signs outside that range", {"1", "@a", "A", "{a", "~t"}},
#ifndef _WIN32
        // Windows holds only one of names that differ in case alone.
        {"ties broken by bytes", {"AB", "Ab", "aB", "ab"}},
#endif
        {"a shorter name first", {"a", "A_", "a_b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchFolder folder;
        // Made in reverse, so that no file system's own order passes.
        for (auto it = c.names.rbegin(); it != c.names.rend(); ++it) folder.file(*it);
        const TextList found = AllFilesInFolder(fromAnsi(folder.root()), false);
        std::vector<std::string> names;
        for (const std::u16string& path : found) {
            const std::string bytes = toAnsi(path);
            names.push_back(bytes.substr(folder.root().size() + 1));
        }
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
}  // namespace morvel::modAllFilesInFolders
