// The Windows directory search: the system's own name matching, its
// hidden and system attributes, and the program's fixed order on top.
#include "platform/conventions.h"
#include "platform/dir_search.h"

#include <windows.h>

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

Names searchAll(const std::string& pattern, SearchFor what) {
    Names names;
    // The search holds its own position, so nothing else may call dirStart while this loop runs.
    for (auto name = dirStart(fromAnsi(pattern), what); !name.empty(); name = dirNext()) {
        names.push_back(toAnsi(name));
    }
    return names;
}

class DirSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // Made out of order: the search must sort.
        for (const char* name : {"noext", "b.txt", "A.txt", "with blank", "Ab", "caf\xE9", "hidden.txt", "system.txt"})
            tree.file(name);
        // One visible and one hidden folder, each with a file inside, so that the rows can tell
        // hiding a folder's name from refusing to search in it.
        tree.folder("sub");
        tree.file("sub\\inner");
        tree.folder("hiddendir");
        tree.file("hiddendir\\x");
        // Attributes can be set only once the entries exist. If one call failed, a name meant to
        // be hidden would appear in the lists, so the set-up stops at once.
        ASSERT_TRUE(SetFileAttributesA((tree / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetFileAttributesA((tree / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetFileAttributesA((tree / "hiddendir").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
    }
    testing::ScratchFolder tree;
};

TEST_F(DirSearch, ReportsMatchingNamesInFixedOrder) {
    // Neither hidden.txt nor system.txt belongs here: either attribute alone keeps a name out.
    // A.txt stands before Ab because "." sorts below "b".
    const Names allFiles = {"A.txt", "Ab", "b.txt", "caf\xE9", "noext", "with blank"};
    struct Case {
        std::string pattern;  // below the fixture folder
        SearchFor what;
        Names names;
    };
    // "*.*" finds names without a dot as well, such as Ab and noext. The entries "." and ".." and
    // the folder sub appear only when directories are asked for. Both separators lead into sub,
    // and hiddendir can be searched although its own name is not reported.
    const Case cases[] = {
        {"*.*", kFiles, allFiles},
        {"*", kFiles, allFiles},
        {"*.*", kDirs, {".", "..", "A.txt", "Ab", "b.txt", "caf\xE9", "noext", "sub", "with blank"}},
        {"*.txt", kFiles, {"A.txt", "b.txt"}},
        {"?.txt", kFiles, {"A.txt", "b.txt"}},
        {"*ext", kFiles, {"noext"}},
        {"noext", kFiles, {"noext"}},
        // Windows names compare without case; the name comes back as stored.
        {"NOEXT", kFiles, {"noext"}},
        {"a.TXT", kFiles, {"A.txt"}},
        {"with blank", kFiles, {"with blank"}},
        {"caf\xE9", kFiles, {"caf\xE9"}},
        {"sub", kFiles, {}},
        {"sub", kDirs, {"sub"}},
        {"hidden.txt", kFiles, {}},
        {"system.txt", kDirs, {}},
        {"hiddendir", kDirs, {}},
        {"missing", kDirs, {}},
        {"", kDirs, {}},
        {"sub\\*.*", kFiles, {"inner"}},
        {"sub/*.*", kFiles, {"inner"}},
        {"hiddendir\\*.*", kFiles, {"x"}},
        {"noext\\*.*", kDirs, {}},
        {"missing\\*.*", kDirs, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchAll(tree / c.pattern, c.what), c.names)
            << "pattern \"" << c.pattern << "\", " << (c.what == kFiles ? "files" : "with directories");
    }
}

TEST_F(DirSearch, TellsDirectoriesFromFiles) {
    EXPECT_EQ(dirStart(fromAnsi(tree / "sub"), kDirs), u"sub");
    // The flag speaks of the name just returned and is read before the search moves on; after the
    // end of a search it is false.
    EXPECT_TRUE(dirReportedDirectory());
    EXPECT_EQ(dirStart(fromAnsi(tree / "noext"), kDirs), u"noext");
    EXPECT_FALSE(dirReportedDirectory());
    EXPECT_EQ(dirNext(), u"");
    EXPECT_FALSE(dirReportedDirectory());
}

TEST_F(DirSearch, BadPatternsReportNothing) {
    EXPECT_EQ(dirStart(u"", kDirs), u"");
    EXPECT_EQ(dirStart(fromAnsi(tree / "") + u'\0' + u"*.*", kDirs), u"") << "a NUL must not cut the pattern";
}

TEST_F(DirSearch, StartingASearchAbandonsTheOneInProgress) {
    // Two of six names are read before the search in sub starts. Were the other four kept, b.txt
    // would follow inner instead of the empty name.
    EXPECT_EQ(dirStart(fromAnsi(tree / "*.*"), kFiles), u"A.txt");
    EXPECT_EQ(dirNext(), u"Ab");
    EXPECT_EQ(dirStart(fromAnsi(tree / "sub\\*.*"), kFiles), u"inner");
    EXPECT_EQ(dirNext(), u"");
    EXPECT_EQ(dirNext(), u"") << "an exhausted search stays exhausted";
}

TEST(PathSeparator, IsTheBackslash) { EXPECT_EQ(pathSeparator(), u'\\'); }

}  // namespace
}  // namespace morvel::platform
