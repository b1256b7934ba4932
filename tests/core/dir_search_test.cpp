// The directory search: names matched by the pattern, hidden entries left
// out, and the program's fixed order on top. Hidden means a name that
// starts with "." on POSIX and the hidden or system attribute on Windows;
// the rows that differ are the platforms' own matching (case, links, pipes).
#include "platform/dir_search.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "scratch_folder.h"
#include "wide_entries.h"

namespace morvel::platform {
namespace {

using Names = std::vector<std::string>;
constexpr auto kFiles = SearchFor::OrdinaryEntries;
constexpr auto kDirs = SearchFor::EntriesAndDirectories;

#ifdef _WIN32
// Rows for nested folders are built with the system's own separator; a further Windows row tries
// the forward slash.
const std::string sep = "\\";
const std::string kOddName = "caf\xE9";  // in the ANSI code page
// Nothing in these names hides them: SetUp has to set the attribute.
const std::string kHiddenFile = "hidden.txt", kHiddenDir = "hiddendir";
// Every file the fixture holds, in the search's order.
const Names kAllFiles = {"A.txt", "Ab", "b.txt", "caf\xE9", "noext", "with blank"};
#else
const std::string sep = "/";
// The byte 0xFF occurs nowhere in valid UTF-8, so this name is found and reported only if the
// conversion to UTF-16 and back loses nothing.
const std::string kOddName = "z\xff";  // not UTF-8
const std::string kHiddenFile = ".hidden", kHiddenDir = ".hiddendir";
// Case is ignored first and byte order settles ties, hence AB, Ab, aB, ab together and ahead of
// b.txt.
const Names kAllFiles = {"A.TXT", "a.txt",    "AB",    "Ab",         "aB",  "ab",
                         "b.txt", "linkfile", "noext", "with blank", "z\xff"};
#endif

// The names of a whole search, as bytes, so that failures print readably.
Names searchAll(const std::string& pattern, SearchFor what) {
    Names names;
    // An empty name marks the end, both for a search that found nothing and for one that has run
    // out.
    for (auto name = dirStart(fromAnsi(pattern), what); !name.empty(); name = dirNext()) {
        names.push_back(toAnsi(name));
    }
    return names;
}

class DirSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // Made out of order: the search must sort.
#ifdef _WIN32
        for (const char* name : {"noext", "b.txt", "A.txt", "with blank", "Ab"}) tree.file(name);
#else
        for (const char* name : {"noext", "b.txt", "a.txt", "A.TXT", "ab", "Ab", "aB", "AB", "with blank"})
            tree.file(name);
#endif
        tree.file(kOddName);
        tree.file(kHiddenFile);
        tree.folder("sub");
        tree.file("sub" + sep + "inner");
        tree.folder(kHiddenDir);
        tree.file(kHiddenDir + sep + "x");
#ifdef _WIN32
        tree.file("system.txt");
        // The files must exist before their attributes can be set. Should a call fail, the entry
        // would stay an ordinary one and spoil the expected lists, so the assertion ends the
        // set-up and the test body does not run.
        ASSERT_TRUE(SetFileAttributesA((tree / kHiddenFile).c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetFileAttributesA((tree / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetFileAttributesA((tree / kHiddenDir).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
#else
        // One entry for each way a name can resolve: to a file, to a directory, to nothing, and to
        // a pipe. The search reports the first two by what they lead to and leaves out the
        // dangling link and the pipe, even when directories are asked for.
        tree.link("linkfile", "a.txt");
        tree.link("linkdir", "sub");
        tree.link("dangling", "missing");
        tree.fifo("fifo");
#endif
    }
    testing::ScratchFolder tree;
};

TEST_F(DirSearch, ReportsMatchingNamesInFixedOrder) {
    struct Case {
        std::string pattern;  // below the fixture folder
        SearchFor what;
        Names names;
    };
    // The rows above the #ifdef hold on both systems. Hidden entries are left out even when the
    // pattern is their exact name, yet the folder part of a pattern may be hidden: searching
    // inside kHiddenDir still finds x. A file or a missing name used as the folder gives an empty
    // result.
    const Case cases[] = {
        {"*.*", kFiles, kAllFiles},
        {"*", kFiles, kAllFiles},
        {"*ext", kFiles, {"noext"}},
        {"noext", kFiles, {"noext"}},
        {"with blank", kFiles, {"with blank"}},
        {kOddName, kFiles, {kOddName}},
        {"sub", kFiles, {}},
        {"sub", kDirs, {"sub"}},
        {kHiddenFile, kFiles, {}},
        {kHiddenDir, kDirs, {}},
        {"missing", kDirs, {}},
        {"", kDirs, {}},
        {"sub" + sep + "*.*", kFiles, {"inner"}},
        {kHiddenDir + sep + "*.*", kFiles, {"x"}},
        {"noext" + sep + "*.*", kDirs, {}},
        {"missing" + sep + "*.*", kDirs, {}},
#ifdef _WIN32
        {"*.*", kDirs, {".", "..", "A.txt", "Ab", "b.txt", "caf\xE9", "noext", "sub", "with blank"}},
        {"*.txt", kFiles, {"A.txt", "b.txt"}},
        {"?.txt", kFiles, {"A.txt", "b.txt"}},
        // Windows names compare without case; the name comes back as stored.
        {"NOEXT", kFiles, {"noext"}},
        {"a.TXT", kFiles, {"A.txt"}},
        {"system.txt", kDirs, {}},
        {"sub/*.*", kFiles, {"inner"}},
#else
        {"*.*", kDirs,
         {".", "..", "A.TXT", "a.txt", "AB", "Ab", "aB", "ab", "b.txt", "linkdir", "linkfile", "noext", "sub",
          "with blank", "z\xff"}},
        {"*.txt", kFiles, {"a.txt", "b.txt"}},
        {"?.txt", kFiles, {"a.txt", "b.txt"}},
        {"*i*", kDirs, {"linkdir", "linkfile", "with blank"}},
        {"NOEXT", kFiles, {}},
        {"linkfile", kFiles, {"linkfile"}},
        {"linkdir", kDirs, {"linkdir"}},
        {"dangling", kDirs, {}},
        {"fifo", kDirs, {}},
        {"linkdir/*.*", kFiles, {"inner"}},
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(searchAll(tree / c.pattern, c.what), c.names)
            << "pattern \"" << c.pattern << "\", " << (c.what == kFiles ? "files" : "with directories");
    }
}

// The directory flag belongs to the name reported last, so it has to be read before the next call
// to dirStart or dirNext.
TEST_F(DirSearch, TellsDirectoriesFromFiles) {
    EXPECT_EQ(dirStart(fromAnsi(tree / "sub"), kDirs), u"sub");
    EXPECT_TRUE(dirReportedDirectory());
    EXPECT_EQ(dirStart(fromAnsi(tree / "noext"), kDirs), u"noext");
    EXPECT_FALSE(dirReportedDirectory());
    // A pattern without wildcards matches one entry here, so this call ends the search, and the
    // flag must read false once no name is reported.
    EXPECT_EQ(dirNext(), u"");
    EXPECT_FALSE(dirReportedDirectory());
}

TEST_F(DirSearch, BadPatternsReportNothing) {
    EXPECT_EQ(dirStart(u"", kDirs), u"");
    // The NUL is appended as a single character and so becomes part of the string; inside a
    // literal it would end the text there and "*.*" would be lost.
    EXPECT_EQ(dirStart(fromAnsi(tree / "") + u'\0' + u"*.*", kDirs), u"") << "a NUL must not cut the pattern";
}

TEST_F(DirSearch, StartingASearchAbandonsTheOneInProgress) {
    // Only two names are taken, so the first search still has some left when the second starts.
    // The empty result after inner shows that they are gone.
    EXPECT_EQ(dirStart(fromAnsi(tree / "*.*"), kFiles), fromAnsi(kAllFiles[0]));
    EXPECT_EQ(dirNext(), fromAnsi(kAllFiles[1]));
    EXPECT_EQ(dirStart(fromAnsi(tree / ("sub" + sep + "*.*")), kFiles), u"inner");
    EXPECT_EQ(dirNext(), u"");
    EXPECT_EQ(dirNext(), u"") << "an exhausted search stays exhausted";
}

// Names the code page cannot hold are kept aside, through the same filters
// as the names reported, until the next search; on POSIX any bytes are a
// name the search reports.
TEST(DirSearchUnreachable, NamesTheCodePageCannotHoldAreKeptAside) {
    const testing::ScratchFolder tree;
    // Declared after tree, so it is destroyed before the folder it works in.
    testing::WideEntries entries(fromAnsi(tree.root()));
    entries.folder(u"\u03A9dir");
    for (const char16_t* name : {u"\u65E5\u672C.exe", u"\u03A9h", u"plain"}) entries.file(name);
#ifdef _WIN32
    const std::u16string hidden = entries / u"\u03A9h";
    // With the hidden attribute this name must be missing from both lists below, which shows that
    // the names kept aside pass the hidden filter too.
    ASSERT_TRUE(SetFileAttributesW(std::wstring(hidden.begin(), hidden.end()).c_str(), FILE_ATTRIBUTE_HIDDEN));
#endif
    struct Case {
        SearchFor what;
        Names reported;
        std::vector<UnreachableEntry> unreachable;
    };
#ifdef _WIN32
    // A search for files alone does not keep the directory aside either. With directories, U+03A9
    // sorts before U+65E5, so the folder comes first, and its flag is true.
    const Case cases[] = {
        {kFiles, {"plain"}, {{u"\u65E5\u672C.exe", false}}},
        {kDirs, {".", "..", "plain"}, {{u"\u03A9dir", true}, {u"\u65E5\u672C.exe", false}}},
    };
#else
    // The names come back as UTF-8: CE A9 is U+03A9, and E6 97 A5 E6 9C AC is U+65E5 U+672C. The
    // literal is split before "dir" because a hex escape takes in every hex digit that follows,
    // and "d" is one.
    const Case cases[] = {
        {kFiles, {"plain", "\xCE\xA9h", "\xE6\x97\xA5\xE6\x9C\xAC.exe"}, {}},
        {kDirs, {".", "..", "plain", "\xCE\xA9" "dir", "\xCE\xA9h", "\xE6\x97\xA5\xE6\x9C\xAC.exe"}, {}},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what == kFiles ? "files" : "with directories");
        EXPECT_EQ(searchAll(tree / "*.*", c.what), c.reported);
        // Describes the search that searchAll has just run, so it must be read before the next
        // dirStart.
        const std::vector<UnreachableEntry>& found = dirUnreachable();
        // The loop below indexes both lists by the same number, so unequal sizes must stop the
        // test here.
        ASSERT_EQ(found.size(), c.unreachable.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].name, c.unreachable[i].name) << i;
            EXPECT_EQ(found[i].directory, c.unreachable[i].directory) << i;
        }
    }
    // Only the start matters here: the name it returns is not needed, and the search is not run to
    // its end.
    dirStart(fromAnsi(tree / "plain"), kFiles);
    EXPECT_TRUE(dirUnreachable().empty()) << "a new search forgets the last one's";
}

}  // namespace
}  // namespace morvel::platform
