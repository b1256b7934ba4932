// Editing the file list: removing the selected rows, clearing it, adding
// files and folders through the dialogs, and what a run allows.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "logic_fixture.h"
#include "platform/conventions.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class ListEditingTest : public LogicTest {
protected:
    std::vector<std::u16string> rows() const { return window->lstFiles.rows; }
    // Rows named "r0".."rN-1"; the list takes any text.
    void fill(int n) {
        std::vector<std::u16string> r;
        for (int i = 0; i < n; ++i) r.push_back(u"r" + u16(std::to_string(i)));
        w().lstFiles.addItems(r);
    }
    void select(const std::vector<std::int32_t>& selected) {
        w().lstFiles.setListIndex(-1);
        for (std::int32_t row : selected) w().lstFiles.setSelected(row, true);
    }
    // Names use "/"; the platform's own separator on disk.
    static std::string native(std::string rel) {
        std::replace(rel.begin(), rel.end(), '/', static_cast<char>(platform::pathSeparator()));
        return rel;
    }
    std::u16string path(const std::string& rel) const { return u16(folder / native(rel)); }
};

// The selected rows go, the others keep their order, and the row that took
// the first removed one's place is selected next. With nothing selected the
// current row goes (the keyboard's place on first focus).
TEST_F(ListEditingTest, RemoveTakesOutTheSelectedRows) {
    struct Case {
        const char* what;
        int rows;
        std::vector<std::int32_t> selected;
        std::vector<std::u16string> left;
        std::int32_t next;  // the row selected afterwards
        std::int32_t current = -2;  // the current row, where it is not the last selected
    };
    const Case cases[] = {
        {"one row", 3, {1}, {u"r0", u"r2"}, 1},
        {"rows apart", 6, {0, 2, 3, 5}, {u"r1", u"r4"}, 0},
        {"the last row", 3, {2}, {u"r0", u"r1"}, 1},
        {"every row", 3, {0, 1, 2}, {}, -1},
        {"nothing selected", 3, {}, {u"r0", u"r1", u"r2"}, -1},
        {"the current row, not selected", 3, {}, {u"r0", u"r2"}, 1, 1},
        {"the last row, current and not selected", 3, {}, {u"r0", u"r1"}, 1, 2},
        {"selected rows, not the current one", 4, {0, 1}, {u"r2", u"r3"}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        fill(c.rows);
        select(c.selected);
        if (c.current != -2) w().lstFiles.current = c.current;
        EXPECT_EQ(frm().canRemoveSelected(), c.left.size() < static_cast<std::size_t>(c.rows));
        frm().lstFiles_RemoveSelected();
        EXPECT_EQ(rows(), c.left);
        EXPECT_EQ(w().lstFiles.listIndex(), c.next);
        EXPECT_EQ(w().lstFiles.selectedRows().size(), c.next < 0 ? 0u : 1u);
        EXPECT_TRUE(log().empty());
        EXPECT_TRUE(w().messageBox.shown.empty());
    }
}

TEST_F(ListEditingTest, ClearEmptiesTheList) {
    EXPECT_FALSE(frm().canClearList()) << "an empty list";
    fill(4);
    select({2});
    EXPECT_TRUE(frm().canClearList());
    frm().lstFiles_Clear();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(w().lstFiles.listIndex(), -1);
    fill(1);
    EXPECT_EQ(rows(), std::vector<std::u16string>{u"r0"}) << "rows come again after a clear";
}

// The dialogs feed the drop's intake: files as they are, a folder walked as
// chkSubfolders says, names that are not there left out; a cancel adds
// nothing.
TEST_F(ListEditingTest, AddFilesAndFolderGoThroughTheDropIntake) {
    for (const char* f : {"A", "A/S"}) folder.folder(native(f));
    for (const char* f : {"A/a1", "A/S/s1", "one.txt", "two.bin"}) folder.file(native(f));

    w().cdlAddFiles.files = {path("two.bin"), path("gone"), path("one.txt"), path("A")};
    frm().lstFiles_AddFiles();
    EXPECT_EQ(rows(), (std::vector<std::u16string>{path("two.bin"), path("one.txt"), path("A/a1")}));
    // Programs and libraries first where programs have extensions; where
    // they have none, all files first.
    const std::u16string programs =
        u"Programs and libraries (*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl)|*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl";
#ifdef _WIN32
    EXPECT_EQ(w().cdlAddFiles.filters, std::vector<std::u16string>{programs + u"|All Files|*.*"});
#else
    EXPECT_EQ(w().cdlAddFiles.filters, std::vector<std::u16string>{u"All Files|*|" + programs});
#endif

    fresh();
    w().cdlAddFiles.folder = path("A");
    frm().lstFiles_AddFolder();
    w().chkSubfolders.setValue(1);
    frm().lstFiles_AddFolder();
    EXPECT_EQ(rows(), (std::vector<std::u16string>{path("A/a1"), path("A/a1"), path("A/S/s1")}));

    fresh();
    fill(1);
    frm().lstFiles_AddFiles();
    frm().lstFiles_AddFolder();
    EXPECT_EQ(rows(), std::vector<std::u16string>{u"r0"}) << "both dialogs cancelled";
    EXPECT_EQ(w().cdlAddFiles.foldersAsked, 1);
    EXPECT_TRUE(log().empty());
}

// Add files… and Add folder… open where the user added from last: the
// folder of the files chosen, or the folder chosen itself; a cancel keeps
// it; the first time, and once that folder is gone, where the system
// chooses.
TEST_F(ListEditingTest, AddDialogsStartInTheFolderUsedLast) {
    for (const char* f : {"A", "A/S", "B"}) folder.folder(native(f));
    for (const char* f : {"A/S/s1", "B/b1"}) folder.file(native(f));
    struct Step {
        const char* what;
        bool files;                          // Add files…, else Add folder…
        std::vector<std::u16string> answer;  // the files, or the one folder; none: cancelled
        std::u16string startsIn;
    };
    const Step steps[] = {
        {"first time, cancelled", true, {}, u""},
        {"a folder", false, {path("A")}, u""},
        {"files after a folder", true, {path("A/S/s1")}, path("A")},
        {"a folder after files, cancelled", false, {}, path("A/S")},
        {"files after a cancel", true, {path("B/b1")}, path("A/S")},
        {"a folder after files", false, {path("A")}, path("B")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        w().cdlAddFiles.startFolders.clear();
        if (step.files) {
            w().cdlAddFiles.files = step.answer;
            frm().lstFiles_AddFiles();
        } else {
            w().cdlAddFiles.folder = step.answer.empty() ? u"" : step.answer.front();
            frm().lstFiles_AddFolder();
        }
        EXPECT_EQ(w().cdlAddFiles.startFolders, std::vector<std::u16string>{step.startsIn});
    }
    // The folder is kept while the program runs, not saved: a new window
    // starts afresh, and a folder that has gone is not offered.
    fs::remove_all(folder / "A");
    w().cdlAddFiles.startFolders.clear();
    w().cdlAddFiles.folder.clear();
    frm().lstFiles_AddFolder();
    EXPECT_EQ(w().cdlAddFiles.startFolders, std::vector<std::u16string>{u""}) << "a folder that no longer exists";
    fresh();
    w().cdlAddFiles.files.clear();
    frm().lstFiles_AddFiles();
    EXPECT_EQ(w().cdlAddFiles.startFolders, std::vector<std::u16string>{u""}) << "a new window";
}

// Open containing folder: the current row's file goes to the file manager;
// a row whose file is gone, or a file manager that cannot start, is named
// in red and nothing more happens.
TEST_F(ListEditingTest, OpenContainingFolder) {
#ifdef _WIN32
    const std::string kOddName = "A/a b 'single'.bin";
#else
    const std::string kOddName = "A/a b \"quoted\".bin";
#endif
    folder.folder("A");
    folder.file(native(kOddName));
    struct Case {
        const char* what;
        std::u16string row;
        std::optional<std::u16string> failure;  // of the file manager
        std::vector<std::u16string> shown;
        std::vector<LogLine> log;
    };
    const std::u16string file = path(kOddName), gone = path("A/gone.bin");
    const Case cases[] = {
        {"a file", file, std::nullopt, {file}, {}},
        {"a folder", path("A"), std::nullopt, {path("A")}, {}},
        {"a file that is gone", gone, std::nullopt, {},
         {{u"Cannot open the folder of " + gone + u": it no longer exists.", clrRed, true}}},
        {"a file manager that cannot start", file, u"Cannot start xdg-open: No such file or directory", {file},
         {{u"Cannot open the folder of " + file + u": Cannot start xdg-open: No such file or directory", clrRed,
           true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        w().lstFiles.addItems({u"other", c.row});
        EXPECT_FALSE(frm().canOpenContainingFolder()) << "no current row";
        frm().lstFiles_OpenContainingFolder();
        EXPECT_TRUE(w().fileManager.shown.empty());
        w().lstFiles.setSelected(1, false);
        EXPECT_TRUE(frm().canOpenContainingFolder()) << "the current row need not be selected";
        w().fileManager.failure = c.failure;
        frm().lstFiles_OpenContainingFolder();
        EXPECT_EQ(w().fileManager.shown, c.shown);
        EXPECT_EQ(log(), c.log);
        EXPECT_TRUE(w().messageBox.shown.empty());
    }
}

class ListEditingRunTest : public ListEditingTest {
protected:
    void SetUp() override {
        ListEditingTest::SetUp();
        usePacker();
        setOptions(0, 3, 0);
        for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) {
            writeFile(folder / name, sample(3000, 5));
            files.push_back(folder / name);
        }
    }
    std::vector<std::string> files;
};

// A run after rows were removed packs exactly the rows left, in order.
TEST_F(ListEditingRunTest, RunAfterRemovingRowsPacksTheRest) {
    addRows(files);
    select({0, 2});
    frm().lstFiles_RemoveSelected();
    compress();
    EXPECT_FALSE(isPacked(files[0]));
    EXPECT_TRUE(isPacked(files[1]));
    EXPECT_FALSE(isPacked(files[2]));
    EXPECT_TRUE(isPacked(files[3]));
    std::vector<std::u16string> finished;
    for (const std::u16string& t : texts(log())) {
        if (t.rfind(u"Finished ", 0) == 0 && t != u"Finished all files") finished.push_back(t.substr(9));
    }
    EXPECT_EQ(finished, (std::vector<std::u16string>{u16(files[1]), u16(files[3])}));
}

// During a run no row goes, neither the run's own nor any other: Remove
// and Clear list are not offered, the keys get a red line and change
// nothing, and the run goes through every row it started with. Adding is
// allowed and waits for the next run, as a drop does.
TEST_F(ListEditingRunTest, NoRowIsRemovedDuringARun) {
    setKnob("FAKEUPX_SLEEP_MS", "300");
    addRows({files[0], files[1]});
    bool offered = true;
    std::vector<std::u16string> during;
    duringTheRun(100, [&] {
        select({0, 1});
        offered = frm().canRemoveSelected() || frm().canClearList();
        frm().lstFiles_RemoveSelected();
        frm().lstFiles_Clear();
        w().cdlAddFiles.files = {u16(files[2])};
        frm().lstFiles_AddFiles();
        during = rows();
    });
    compress();
    EXPECT_FALSE(offered);
    EXPECT_EQ(during, (std::vector<std::u16string>{u16(files[0]), u16(files[1]), u16(files[2])}));
    EXPECT_TRUE(isPacked(files[0]));
    EXPECT_TRUE(isPacked(files[1]));
    EXPECT_FALSE(isPacked(files[2])) << "added during the run, left to the next";
    const auto all = texts(log());
    const std::u16string refused = u"Rows cannot be removed during a run; they can once it has finished.";
    EXPECT_EQ(std::count(all.begin(), all.end(), refused), 2);
    EXPECT_EQ(std::count(all.begin(), all.end(), u"Finished all files"), 1);

    // Once the run has finished, the same rows can go.
    select({0});
    EXPECT_TRUE(frm().canRemoveSelected());
    frm().lstFiles_RemoveSelected();
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u16(files[1]), u16(files[2])}));
}

}  // namespace
}  // namespace morvel::testing
