// Names dropped on the file list become its rows: files as they are,
// folders expanded by the folder walk as the subfolder option says.
#include <algorithm>
#include <filesystem>

#include "common/decimal.h"
#include "logic_fixture.h"
#include "platform/path_limit.h"
#include "wide_entries.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class DropIntakeTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        // The folder of the walk's example, and a few awkward neighbours.
        for (const char* f : {"A", "A/S", "A/S/T", "A/U", "Empty"}) folder.folder(native(f));
        for (const char* f : {"A/a1", "A/a2", "A/S/s1", "A/S/T/t1", "A/U/u1", "one.txt", "two.bin", "blank name.exe"})
            folder.file(native(f));
    }
    // Table names use "/"; the platform's own separator on disk.
    static std::string native(std::string rel) {
        const std::string separator = narrow(std::u16string(1, platform::pathSeparator()));
        std::string out;
        for (char c : rel) out += c == '/' ? separator : std::string(1, c);
        return out;
    }
    std::u16string path(const std::string& rel) const { return u16(folder / native(rel)); }
    std::vector<std::u16string> rows() const { return w().lstFiles.rows; }
    const FakeWindow& w() const { return *window; }
    using LogicTest::w;
};

TEST_F(DropIntakeTest, DropsBecomeRows) {
    struct DropCase {
        const char* name;
        std::vector<std::vector<std::string>> drops;  // names per drop
        std::string subfolders;                       // the option per drop, e.g. "01"
        std::vector<std::string> expected;
    };
    const DropCase cases[] = {
        {"one file", {{"one.txt"}}, "0", {"one.txt"}},
        {"same file in two drops", {{"one.txt"}, {"one.txt"}}, "00", {"one.txt", "one.txt"}},
        {"folder, subfolders off", {{"A"}}, "0", {"A/a1", "A/a2"}},
        {"folder, subfolders on", {{"A"}}, "1", {"A/a1", "A/a2", "A/S/s1", "A/S/T/t1", "A/U/u1"}},
        {"folder with a final separator", {{"A/"}}, "0", {"A/a1", "A/a2"}},
        {"empty folder", {{"Empty"}}, "1", {}},
        {"folder and a file inside it", {{"A", "A/a1"}}, "0", {"A/a1", "A/a2", "A/a1"}},
        {"several names in order", {{"two.bin", "one.txt", "blank name.exe"}}, "0",
         {"two.bin", "one.txt", "blank name.exe"}},
        {"option changed between drops", {{"A/S"}, {"A/S"}}, "01", {"A/S/s1", "A/S/s1", "A/S/T/t1"}},
        {"missing name", {{"nothing here", "one.txt"}}, "0", {"one.txt"}},
        {"grey option is off", {{"A"}}, "2", {"A/a1", "A/a2"}},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        for (std::size_t i = 0; i < c.drops.size(); ++i) {
            w().chkSubfolders.setValue(static_cast<std::int16_t>(c.subfolders[i] - '0'));
            std::vector<std::u16string> names;
            for (const std::string& n : c.drops[i]) names.push_back(path(n));
            frm().lstFiles_OLEDragDrop(names);
        }
        std::vector<std::u16string> expected;
        for (const std::string& e : c.expected) expected.push_back(path(e));
        EXPECT_EQ(rows(), expected);
        EXPECT_TRUE(w().messageBox.shown.empty());
        EXPECT_EQ(w().rtbLog.textLength(), 0);
    }
}

// A name the system's code page cannot hold would reach the packer as some
// other name: it is left out with a red line naming it, the rest is added.
TEST_F(DropIntakeTest, NameTheCodePageCannotHoldIsRefused) {
#ifdef _WIN32
    const std::u16string foreign = path("") + u"\u4E2D\u6587.exe";
#else
    const std::u16string foreign = path("") + u"\xD800.exe";  // no bytes stand for a lone surrogate
#endif
    frm().lstFiles_OLEDragDrop({foreign, path("one.txt")});
    EXPECT_EQ(rows(), std::vector<std::u16string>{path("one.txt")});
    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, u"Not added, the system's code page cannot hold this name: " + foreign);
    EXPECT_EQ(lines[0].colour, clrRed);
}

// Files in a dropped folder whose names the code page cannot hold are left
// out as a dropped one is, and said so after the walk: a few a line each in
// the dropped name's words, more on one line with the count and the first
// of them. On POSIX every name reaches the packer byte for byte and is
// listed.
TEST_F(DropIntakeTest, FolderFilesTheCodePageCannotHoldAreNamed) {
    WideEntries entries(u16(folder.root()));
    const std::u16string sep(1, platform::pathSeparator());
    for (const char16_t* f : {u"N", u"N/S", u"N/\u03A3", u"M"}) {
        std::u16string rel = f;
        std::replace(rel.begin(), rel.end(), u'/', sep[0]);
        entries.folder(rel);
    }
    for (const char16_t* f : {u"N/ok.exe", u"N/\u65E5\u672C.exe", u"N/\u03A9mega.exe", u"N/S/s.exe",
                              u"N/S/\u65E5\u672C2.exe", u"N/\u03A3/inner.exe", u"M/plain.exe", u"M/\u03A91.exe",
                              u"M/\u03A92.exe", u"M/\u03A93.exe", u"M/\u03A94.exe", u"M/\u03A95.exe"}) {
        std::u16string rel = f;
        std::replace(rel.begin(), rel.end(), u'/', sep[0]);
        entries.file(rel);
    }
    const std::u16string n = entries / u"N" + sep, m = entries / u"M" + sep;
    const std::u16string hold = u"Not added, the system's code page cannot hold this name: ";
    struct Case {
        const char* what;
        std::u16string dropped;
        bool subfolders;
        std::vector<std::u16string> rows;
        std::vector<std::u16string> lines;  // red, after the walk
    };
#ifdef _WIN32
    const Case cases[] = {
        {"a few, a line each", u"N", false, {n + u"ok.exe"}, {hold + n + u"\u03A9mega.exe", hold + n + u"\u65E5\u672C.exe"}},
        {"a subfolder of such a name with all in it",
         u"N",
         true,
         {n + u"ok.exe", n + u"S" + sep + u"s.exe"},
         {u"Not added, the system's code page cannot hold these 4 names: " + n + u"\u03A3" + sep + u", " + n +
          u"\u03A9mega.exe, " + n + u"\u65E5\u672C.exe and 1 more"}},
        {"more on one line",
         u"M",
         false,
         {m + u"plain.exe"},
         {u"Not added, the system's code page cannot hold these 5 names: " + m + u"\u03A91.exe, " + m + u"\u03A92.exe, " +
          m + u"\u03A93.exe and 2 more"}},
    };
#else
    const Case cases[] = {
        {"every name", u"N", true,
         {n + u"ok.exe", n + u"\u03A9mega.exe", n + u"\u65E5\u672C.exe", n + u"S" + sep + u"s.exe",
          n + u"S" + sep + u"\u65E5\u672C2.exe", n + u"\u03A3" + sep + u"inner.exe"},
         {}},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        w().chkSubfolders.setValue(c.subfolders ? 1 : 0);
        frm().lstFiles_OLEDragDrop({entries / c.dropped});
        EXPECT_EQ(rows(), c.rows);
        std::vector<std::u16string> red;
        for (const LogLine& line : log()) {
            EXPECT_EQ(line.colour, clrRed) << narrow(line.text);
            red.push_back(line.text);
        }
        EXPECT_EQ(red, c.lines);
    }
}

// A path named by itself that is too long for the packer is not added, and
// the log says why: it is not missing, whether dropped or given on the
// command line. The longest path the packer takes is added.
TEST_F(DropIntakeTest, NamedPathTooLongForThePackerIsRefusedAndSaysSo) {
    const platform::PathLimit limit = platform::packerPathLimit();
    folder.folder("at");
    folder.folder("past");
    WideEntries atLimit(u16(folder / "at")), pastLimit(u16(folder / "past"));
    const std::u16string longest = atLimit / atLimit.deepFile(limit.longest);
    const std::u16string tooLong = pastLimit / pastLimit.deepFile(limit.longest + 1);
    const std::u16string line = u"Not added, the path is too long for the packer (" +
                                decimal(static_cast<std::int64_t>(limit.longest + 1)) + u" " +
                                std::u16string(limit.unit) + u", at most " +
                                decimal(static_cast<std::int64_t>(limit.longest)) +
                                u") - move the file to a shorter path: " + tooLong;
    for (const bool commandLine : {false, true}) {
        SCOPED_TRACE(commandLine ? "on the command line" : "dropped");
        fresh();
        const std::vector<std::u16string> names = {tooLong, longest, path("one.txt")};
        if (commandLine) frm().lstFiles_CommandLine(names);
        else frm().lstFiles_OLEDragDrop(names);
        EXPECT_EQ(rows(), (std::vector<std::u16string>{longest, path("one.txt")}));
        EXPECT_EQ(texts(log()), std::vector<std::u16string>{line});
        ASSERT_FALSE(log().empty());
        EXPECT_EQ(log()[0].colour, clrRed);
    }
}

// A folder's backup copies and the packer's leftovers beside their file are
// left out, and one white line says how many; named by themselves they are
// the user's choice and listed.
TEST_F(DropIntakeTest, BackupsAndPackerLeftoversOfAFolderAreLeftOut) {
    for (const char* f : {"B", "B/S"}) folder.folder(native(f));
    for (const char* f : {"B/app.exe", "B/app.exe.bak", "B/app.exe.bak.1", "B/app.upx", "B/S/lib.so", "B/S/lib.so.bak"})
        folder.file(native(f));
    struct Case {
        const char* what;
        std::vector<std::string> names;  // one drop
        bool subfolders;
        std::vector<std::string> expected;
        const char16_t* line;  // the white line, if any
    };
    const Case cases[] = {
        {"a folder and its subfolders", {"B"}, true, {"B/app.exe", "B/S/lib.so"},
         u"Left out 4 backup copies and packer temporary files"},
        {"two folders in one drop", {"B", "B/S"}, false, {"B/app.exe", "B/S/lib.so"},
         u"Left out 4 backup copies and packer temporary files"},
        {"one left out", {"B/S"}, false, {"B/S/lib.so"}, u"Left out 1 backup copy or packer temporary file"},
        {"named by themselves", {"B/app.exe.bak", "B/app.upx"}, false, {"B/app.exe.bak", "B/app.upx"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        w().chkSubfolders.setValue(c.subfolders ? 1 : 0);
        std::vector<std::u16string> names;
        for (const std::string& n : c.names) names.push_back(path(n));
        frm().lstFiles_OLEDragDrop(names);
        std::vector<std::u16string> expected;
        for (const std::string& e : c.expected) expected.push_back(path(e));
        EXPECT_EQ(rows(), expected);
        const std::vector<LogLine> lines = log();
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, c.line);
            EXPECT_EQ(lines[0].colour, clrWhite);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }

    // Add folder... says it too, and with backups off the next run packs
    // the file alone: its backups stay as they were.
    fresh();
    usePacker();
    setOptions(0, 3, 0);
    w().chkSubfolders.setValue(1);
    w().cdlAddFiles.folder = path("B");
    frm().lstFiles_AddFolder();
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log()[0].text, u"Left out 4 backup copies and packer temporary files");
    frm().cmdCompress_Click();
    EXPECT_TRUE(isPacked(folder / native("B/app.exe")));
    for (const char* f : {"B/app.exe.bak", "B/app.exe.bak.1", "B/app.upx", "B/S/lib.so.bak"})
        EXPECT_FALSE(isPacked(folder / native(f))) << f;
}

TEST_F(DropIntakeTest, DroppedFolderIsCompressedInOrder) {
    usePacker();
    setOptions(0, 3, 0);
    w().chkSubfolders.setValue(1);
    frm().lstFiles_OLEDragDrop({path("A")});
    frm().cmdCompress_Click();
    std::vector<std::u16string> finished;
    for (const LogLine& l : log()) {
        if (l.text.rfind(u"Finished ", 0) == 0 && l.text != u"Finished all files") finished.push_back(l.text.substr(9));
    }
    EXPECT_EQ(finished, (std::vector<std::u16string>{path("A/a1"), path("A/a2"), path("A/S/s1"), path("A/S/T/t1"),
                                                     path("A/U/u1")}));
    EXPECT_EQ(log()[log().size() - 2].text, u"Finished all files");
    for (const char* f : {"A/a1", "A/S/T/t1"}) EXPECT_TRUE(isPacked(folder / native(f))) << f;
}

}  // namespace
}  // namespace morvel::testing
