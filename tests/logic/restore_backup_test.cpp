// "Restore from backup": which backup a file comes back from, what the file
// and the backups hold afterwards, the line for each row, the failures
// that leave the file as it was, and no restore during a run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/backup_restore.h"
#include "logic_fixture.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class RestoreBackupTest : public LogicTest {
protected:
    void list(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(folder / n);
        addRows(paths);
        for (std::int32_t row = 0; row < w().lstFiles.listCount(); ++row) w().lstFiles.setSelected(row, true);
    }
    std::string bytes(const std::string& name) const { return readFile(folder / name); }
    std::u16string path(const std::string& name) const { return u16(folder / name); }
};

// The latest backup is the highest-numbered before the first free name, as
// the backups are made; a folder in the way is passed over, and every
// backup keeps its bytes.
TEST_F(RestoreBackupTest, TheLatestBackupReplacesTheFile) {
    struct Case {
        const char* what;
        std::vector<std::string> backups;  // of a.exe; "/" at the end: a folder
        std::string from;                  // the one restored
    };
    const Case cases[] = {
        {"FILE.bak alone", {"a.exe.bak"}, "a.exe.bak"},
        {"the highest number", {"a.exe.bak", "a.exe.bak.1", "a.exe.bak.2"}, "a.exe.bak.2"},
        {"up to the first free name", {"a.exe.bak", "a.exe.bak.2"}, "a.exe.bak"},
        {"a folder passed over", {"a.exe.bak", "a.exe.bak.1/", "a.exe.bak.2"}, "a.exe.bak.2"},
        {"FILE.bak a folder", {"a.exe.bak/", "a.exe.bak.1"}, "a.exe.bak.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder.root());
        fs::create_directories(folder.root());
        fresh();
        folder.file("a.exe", "packed now");
        unsigned seed = 1;
        for (const std::string& b : c.backups) {
            if (b.ends_with('/')) fs::create_directory(folder / b.substr(0, b.size() - 1));
            else folder.file(b, sample(100, ++seed));
        }
        const std::string wanted = bytes(c.from);
        list({"a.exe"});
        EXPECT_TRUE(frm().canRestoreFromBackup());
        frm().lstFiles_RestoreFromBackup();
        EXPECT_EQ(bytes("a.exe"), wanted);
        seed = 1;
        for (const std::string& b : c.backups) {
            if (!b.ends_with('/')) {
                EXPECT_EQ(bytes(b), sample(100, ++seed)) << b << " kept";
            }
        }
        EXPECT_EQ(log(), (std::vector<LogLine>{{u"Restored " + path("a.exe") + u" from " + path(c.from), clrWhite,
                                                true}}));
    }
}

// One line per selected row, in their order; a row without a backup says
// so in red and its file stays as it was, and so do rows not selected. A
// restored row loses the last run's result; the others keep theirs.
TEST_F(RestoreBackupTest, EachSelectedRowHasItsLine) {
    folder.file("a.exe", "A now");
    folder.file("a.exe.bak", "A before");
    folder.file("b.exe", "B now");
    folder.file("c.exe", "C now");
    folder.file("c.exe.bak", "C before");
    folder.file("d.exe", "D now");
    folder.file("d.exe.bak", "D before");
    list({"a.exe", "b.exe", "c.exe", "d.exe"});
    w().lstFiles.setSelected(2, false);
    const std::u16string done = u"Done: 200 bytes before, 100 after";
    w().lstFiles.setRowResults(0, 3, controls::RowMark::Done, done);
    frm().lstFiles_RestoreFromBackup();
    for (std::int32_t row = 0; row < 4; ++row) {
        const bool restored = row == 0 || row == 3;
        EXPECT_EQ(w().lstFiles.rowMark(row), restored ? controls::RowMark::None : controls::RowMark::Done) << row;
        EXPECT_EQ(w().lstFiles.rowToolTip(row), restored ? u"" : done) << row;
    }
    EXPECT_EQ(bytes("a.exe"), "A before");
    EXPECT_EQ(bytes("b.exe"), "B now");
    EXPECT_EQ(bytes("c.exe"), "C now");
    EXPECT_EQ(bytes("d.exe"), "D before");
    EXPECT_EQ(log(), (std::vector<LogLine>{
                         {u"Restored " + path("a.exe") + u" from " + path("a.exe.bak"), clrWhite, true},
                         {u"No backup copy of " + path("b.exe") + u" to restore from", clrRed, true},
                         {u"Restored " + path("d.exe") + u" from " + path("d.exe.bak"), clrWhite, true},
                     }));
}

// A row whose name is a folder cannot be replaced: the red line gives the
// system's reason, and the folder and its backup stay.
TEST_F(RestoreBackupTest, AFailedRestoreSaysWhyAndChangesNothing) {
    folder.folder("dir");
    folder.file("dir/inside", "kept");
    folder.file("dir.bak", "a file");
    list({"dir"});
    frm().lstFiles_RestoreFromBackup();
    EXPECT_EQ(bytes("dir/inside"), "kept");
    EXPECT_EQ(bytes("dir.bak"), "a file");
    const auto lines = log();
    ASSERT_EQ(lines.size(), 1u);
    const std::u16string start = u"Cannot restore " + path("dir") + u" from " + path("dir.bak") + u": ";
    EXPECT_EQ(lines[0].text.substr(0, start.size()), start) << narrow(lines[0].text);
    EXPECT_GT(lines[0].text.size(), start.size() + 3) << "the system's reason follows";
    EXPECT_EQ(lines[0].colour, clrRed);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder.root())) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"dir", "dir.bak", "empty-path"})) << "no temporary left";
}

// A backup that vanished between the look and the copy, and names that
// lead elsewhere: the file stays as it was.
TEST_F(RestoreBackupTest, VanishedBackupsAndLinksAreNoBackups) {
    folder.file("a.exe", "now");
    folder.file("a.exe.bak", "before");
    folder.file("a.exe.bak.1", "later");
    BackupServices vanishing;
    vanishing.copyReplacing = [](const std::u16string& from, const std::u16string& to) {
        std::remove(platform::toAnsi(from).c_str());
        return platform::copyFileReplacing(from, to);
    };
    const RestoreOutcome gone = restoreFromBackup(path("a.exe"), vanishing);
    EXPECT_EQ(gone.kind, RestoreOutcome::Kind::Failed);
    EXPECT_EQ(gone.backup, path("a.exe.bak.1"));
    EXPECT_FALSE(gone.reason.empty());
    EXPECT_EQ(bytes("a.exe"), "now");

    // A link is passed over as the backup copy passes it over; so is the
    // file itself under a backup's name.
    BackupServices linked;
    linked.isLink = [&](const std::u16string& p) { return p == path("a.exe.bak"); };
    EXPECT_EQ(latestBackup(path("a.exe"), linked), std::nullopt);
    folder.file("a.exe.bak.1", "later");
    EXPECT_EQ(latestBackup(path("a.exe"), linked), path("a.exe.bak.1"));
    BackupServices itself;
    itself.identity = [](const std::u16string&) { return platform::FileIdentity{1, 2}; };
    EXPECT_EQ(latestBackup(path("a.exe"), itself), std::nullopt);
    // With the file gone, its backup brings it back.
    std::remove((folder / "a.exe").c_str());
    EXPECT_EQ(restoreFromBackup(path("a.exe")).kind, RestoreOutcome::Kind::Restored);
    EXPECT_EQ(bytes("a.exe"), "later");
}

// During a run nothing is restored: the entry is not offered and a request
// gets a red line. Once it has finished the file packed with a backup
// comes back whole.
TEST_F(RestoreBackupTest, NotDuringARunAndWholeAfterIt) {
    const std::string original = sample(4000, 7);
    folder.file("a.exe", original);
    usePacker();
    setOptions(0, 0, 1);
    list({"a.exe"});
    setKnob("FAKEUPX_SLEEP_MS", "300");
    bool offered = true;
    duringTheRun(100, [&] {
        w().lstFiles.setSelected(0, true);
        offered = frm().canRestoreFromBackup();
        frm().lstFiles_RestoreFromBackup();
    });
    compress();
    EXPECT_FALSE(offered);
    ASSERT_TRUE(isPacked(folder / "a.exe"));
    const auto all = texts(log());
    EXPECT_EQ(std::count(all.begin(), all.end(),
                         u"Files cannot be restored from their backups during a run; they can once it has finished."),
              1);
    w().lstFiles.setSelected(0, true);
    EXPECT_TRUE(frm().canRestoreFromBackup());
    frm().lstFiles_RestoreFromBackup();
    EXPECT_EQ(bytes("a.exe"), original);
    EXPECT_EQ(bytes("a.exe.bak"), original);
    EXPECT_EQ(texts(log()).back(), u"Restored " + path("a.exe") + u" from " + path("a.exe.bak"));
}

#ifndef _WIN32
// The file takes the backup's permission bits and time: those it had before
// it was packed.
TEST_F(RestoreBackupTest, TheFileTakesTheBackupsModeAndTime) {
    folder.file("a.exe", "now");
    folder.file("a.exe.bak", "before");
    ::chmod((folder / "a.exe").c_str(), 0755);
    ::chmod((folder / "a.exe.bak").c_str(), 0640);
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(folder / "a.exe.bak", then);
    list({"a.exe"});
    frm().lstFiles_RestoreFromBackup();
    struct stat st{};
    ASSERT_EQ(::stat((folder / "a.exe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(fs::last_write_time(folder / "a.exe"), then);
    EXPECT_EQ(bytes("a.exe"), "before");
}
#endif

}  // namespace
}  // namespace morvel::testing
