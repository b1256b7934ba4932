/*
 * Runs the POSIX directory search against a real folder and compares the names and their order
 * with fixed lists. The fixture fills a fresh folder for each test, and searchAll drives one
 * search to its end: dirStart once, then dirNext until an empty name comes back. The search keeps
 * its place between those calls itself, so one search runs at a time and a new dirStart replaces
 * it. Names travel as UTF-16 and are turned back into bytes for comparing.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

using Names = std::vector<std::string>;
constexpr auto kFiles = SearchFor::OrdinaryEntries;
constexpr auto kDirs = SearchFor::EntriesAndDirectories;

// The names of a whole search, as bytes, so that failures print readably.
Names searchAll(const std::string& pattern, SearchFor what) {
    Names names;
    for (auto name = dirStart(fromAnsi(pattern), what); !name.empty(); name = dirNext()) {
        names.push_back(toAnsi(name));
    }
    return names;
}

class DirSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // Made out of order: the search must sort.
        tree.file("noext");
        tree.file("b.txt");
        tree.file("a.txt");
        tree.file("A.TXT");
        // Four names that are equal once case is ignored. The expected AB, Ab, aB, ab shows that
        // byte order then settles the tie.
        for (const char* tie : {"ab", "Ab", "aB", "AB"}) tree.file(tie);
        tree.file("with blank");
        tree.file("z\xff");
        tree.file(".hidden");
        tree.folder("sub");
        tree.file("sub/inner");
        tree.folder(".hiddendir");
        tree.file(".hiddendir/x");
        // A link counts as what it leads to: linkfile is listed among the files, linkdir only
        // along with directories, and dangling not at all.
        tree.link("linkfile", "a.txt");
        tree.link("linkdir", "sub");
        tree.link("dangling", "missing");
        tree.fifo("fifo");
    }
    testing::ScratchFolder tree;
};

TEST_F(DirSearch, ReportsMatchingNamesInFixedOrder) {
    // Case is ignored first, so a.txt stands before AB: "." sorts below "b".
    const Names allFiles = {"A.TXT", "a.txt",    "AB",    "Ab",         "aB",  "ab",
                            "b.txt", "linkfile", "noext", "with blank", "z\xff"};
    struct Case {
        std::string pattern;  // below the fixture folder
        SearchFor what;
        Names names;
    };
    // "*.*" also finds names without a dot, such as noext, while "*.txt" misses A.TXT because case
    // counts here. Hidden names stay out even when spelled in full, but a hidden folder can still
    // be searched by its path.
    const Case cases[] = {
        {"*.*", kFiles, allFiles},
        {"*", kFiles, allFiles},
        {"*.*", kDirs,
         {".", "..", "A.TXT", "a.txt", "AB", "Ab", "aB", "ab", "b.txt", "linkdir", "linkfile", "noext", "sub",
          "with blank", "z\xff"}},
        {"*.txt", kFiles, {"a.txt", "b.txt"}},
        {"?.txt", kFiles, {"a.txt", "b.txt"}},
        {"*ext", kFiles, {"noext"}},
        {"*i*", kDirs, {"linkdir", "linkfile", "with blank"}},
        {"noext", kFiles, {"noext"}},
        {"NOEXT", kFiles, {}},
        {"with blank", kFiles, {"with blank"}},
        {"z\xff", kFiles, {"z\xff"}},
        {"linkfile", kFiles, {"linkfile"}},
        {"sub", kFiles, {}},
        {"sub", kDirs, {"sub"}},
        {"linkdir", kDirs, {"linkdir"}},
        {".hidden", kFiles, {}},
        {".hiddendir", kDirs, {}},
        {"dangling", kDirs, {}},
        {"fifo", kDirs, {}},
        {"missing", kDirs, {}},
        {"", kDirs, {}},
        {"sub/*.*", kFiles, {"inner"}},
        {"linkdir/*.*", kFiles, {"inner"}},
        {".hiddendir/*.*", kFiles, {"x"}},
        {"noext/*.*", kDirs, {}},
        {"missing/*.*", kDirs, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchAll(tree / c.pattern, c.what), c.names)
            << "pattern \"" << c.pattern << "\", " << (c.what == kFiles ? "files" : "with directories");
    }
}

TEST_F(DirSearch, BadPatternsReportNothing) {
    EXPECT_EQ(dirStart(u"", kDirs), u"");
    EXPECT_EQ(dirStart(fromAnsi(tree / "") + u'\0' + u"*.*", kDirs), u"")
        << "a NUL must not cut the pattern";
}

TEST_F(DirSearch, StartingASearchAbandonsTheOneInProgress) {
    // Nine names of this search are still unread when the next one starts; none of them may turn
    // up after inner.
    EXPECT_EQ(dirStart(fromAnsi(tree / "*.*"), kFiles), u"A.TXT");
    EXPECT_EQ(dirNext(), u"a.txt");
    EXPECT_EQ(dirStart(fromAnsi(tree / "sub/*.*"), kFiles), u"inner");
    EXPECT_EQ(dirNext(), u"");
    EXPECT_EQ(dirNext(), u"") << "an exhausted search stays exhausted";
}

}  // namespace
}  // namespace morvel::platform
