// The backup copy that never destroys: where it goes, when it is skipped,
// and what fails; first over a file system of stand-ins, then on disk.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "files/backup_copy.h"
#include "platform/codepage.h"
#include "scratch_folder.h"

using morvel::BackupOutcome;
using morvel::BackupServices;
using morvel::makeBackup;
using morvel::platform::ContentsCompared;
using morvel::platform::CopyFailure;
using morvel::platform::fromAnsi;
using Kind = BackupOutcome::Kind;

namespace {

// A folder of entries: "/" stands for a folder, "!" for a file that cannot
// be read, "=NAME" for a second name of the entry NAME (a hard link), anything
// else is a file's content. Before any of these, "~" makes the entry a link
// to an entry that holds the rest, "?" one whose identity cannot be read.
using Entries = std::map<std::u16string, std::string>;

// Every function here holds the caller's map by reference, so the map must outlive the returned
// services, and a copy made by makeBackup shows up in it. With copyFails set, copyNew gives its
// failure before it looks at the map.
BackupServices servicesOver(Entries& entries, bool copyFails = false) {
    BackupServices s;
    // Links followed, as the platform's queries do.
    const auto followed = [&entries](const std::u16string& p) {
        // Taken as a copy because the markers are cut off it: "~/" becomes "/", "?new" becomes
        // "new". A name that is not in the map makes at() throw, so attributes checks for the
        // entry first.
        std::string value = entries.at(p);
        while (!value.empty() && (value[0] == '~' || value[0] == '?')) value.erase(0, 1);
        // A second name is followed one step: "=F" gives what F holds, markers and all.
        if (value.rfind("=", 0) == 0) return entries.at(fromAnsi(value.substr(1)));
        return value;
    };
    // Because links are followed, "~/" reports the directory flag just as "/" does; isLink is what
    // tells the two apart.
    s.attributes = [&entries, followed](const std::u16string& p) -> std::optional<std::uint32_t> {
        if (!entries.count(p)) return std::nullopt;
        return followed(p) == "/" ? morvel::platform::kAttrDirectory : 0u;
    };
    // Looks at the raw value, before any following, since the marker is gone from what followed()
    // returns.
    s.isLink = [&entries](const std::u16string& p) { return entries.count(p) && entries.at(p).rfind("~", 0) == 0; };
    // Identity comes from the name, not the content: "=F" stored at F.bak hashes "F" and so equals
    // the identity of F itself, while an equal file under its own name hashes differently. A
    // "~new" entry also hashes its own name, so its identity does not give it away as a link.
    s.identity = [&entries](const std::u16string& p) -> std::optional<morvel::platform::FileIdentity> {
        if (!entries.count(p) || entries.at(p).rfind("?", 0) == 0) return std::nullopt;
        const std::string& value = entries.at(p);
        const std::u16string name = value.rfind("=", 0) == 0 ? fromAnsi(value.substr(1)) : p;
        return morvel::platform::FileIdentity{1, std::hash<std::u16string>{}(name)};
    };
    s.compare = [followed](const std::u16string& a, const std::u16string& b) {
        // An unreadable side is a failure and not a mere difference; otherwise the search would go
        // on to the next name. The word "denied" is what the table looks for in the reason.
        if (followed(a) == "!" || followed(b) == "!") return ContentsCompared{false, CopyFailure{13, u"Cannot open X: denied"}};
        return ContentsCompared{followed(a) == followed(b), std::nullopt};
    };
    s.copyNew = [&entries, copyFails](const std::u16string& from,
                                      const std::u16string& to) -> std::optional<CopyFailure> {
        if (copyFails) return CopyFailure{28, u"Cannot write X: No space left on device"};
        // Checked before the write, so that a wrong choice of name by makeBackup turns into a
        // failure here instead of replacing an entry.
        if (entries.count(to)) return CopyFailure{17, u"Cannot create X: File exists"};
        entries[to] = entries.at(from);
        return std::nullopt;
    };
    return s;
}

// A file that cannot be opened reads as an empty string, so comparing with a non-empty text also
// proves that the file is there. Binary mode keeps Windows from translating line ends.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The entry's modification time, empty when it has none to read.
std::optional<std::filesystem::file_time_type> timeOf(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw, so a missing backup shows as a failed
    // comparison and the remaining checks still run.
    const auto time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return time;
}

// Links among the fixtures; false where the system will not make one (a
// symbolic link on Windows needs a right the test may not have, and Wine
// reports one made that is not there).
bool makeSymbolicLink(const std::string& link, const std::string& target) {
#ifdef _WIN32
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // The attributes asked for are those of the link itself, not of its target, so a link to
    // nothing still counts as made.
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), kUnprivileged) != 0 &&
           GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    // The system call takes the target first, the reverse of this helper's order. It does not look
    // at the target, which lets the dangling case work.
    return ::symlink(target.c_str(), link.c_str()) == 0;
#endif
}

// Unlike a symbolic link, a hard link needs a target that exists on the same volume; the caller
// keeps both names in one scratch folder.
bool makeHardLink(const std::string& link, const std::string& target) {
#ifdef _WIN32
    return CreateHardLinkA(link.c_str(), target.c_str(), nullptr) != 0;
#else
    return ::link(target.c_str(), link.c_str()) == 0;
#endif
}

}  // namespace

// Each case runs makeBackup over a map of its own, checks the outcome, then compares the map with
// a snapshot taken before the call, so that a lost, changed or surplus entry is noticed whatever
// the outcome says.
TEST(SafeBackup, GoesToAFreeNameOrIsSkippedButNeverReplaces) {
    struct Case {
        const char* what;
        Entries before;  // besides F = "new"
        bool copyFails;
        Kind kind;
        // Expected for failures too: the outcome then names the entry at which the search gave up.
        std::u16string path;
        std::u16string reasonPart;  // in the reason, for Failed
    };
    // Fills F.bak and every number up to kMostBackupNumbers with a different content, so no name
    // is free or identical. The last row expects F.bak.999, which ties it to the value of that
    // constant.
    Entries taken;
    for (int n = 1; n <= morvel::kMostBackupNumbers; ++n) taken[u"F.bak." + fromAnsi(std::to_string(n))] = "old";
    taken[u"F.bak"] = "old";
    // Numbers are tried upwards and the first usable one wins: with F.bak and F.bak.2 taken the
    // copy goes to F.bak.1, not to F.bak.3. A real folder at F.bak itself is a failure, whereas a
    // folder at a number, or a link to a folder at F.bak, is passed over.
    const Case cases[] = {
        {"no backup yet", {}, false, Kind::Copied, u"F.bak", u""},
        {"an identical backup", {{u"F.bak", "new"}}, false, Kind::Identical, u"F.bak", u""},
        {"a different backup is kept", {{u"F.bak", "old"}}, false, Kind::Copied, u"F.bak.1", u""},
        {"the second backup is identical", {{u"F.bak", "old"}, {u"F.bak.1", "new"}}, false, Kind::Identical,
         u"F.bak.1", u""},
        {"two different backups", {{u"F.bak", "old"}, {u"F.bak.1", "older"}}, false, Kind::Copied, u"F.bak.2", u""},
        {"a gap is filled first", {{u"F.bak", "old"}, {u"F.bak.2", "older"}}, false, Kind::Copied, u"F.bak.1", u""},
        {"F.bak a folder", {{u"F.bak", "/"}}, false, Kind::Failed, u"F.bak", u"folder"},
        {"a numbered name that is a folder is passed over", {{u"F.bak", "old"}, {u"F.bak.1", "/"}}, false,
         Kind::Copied, u"F.bak.2", u""},
        {"a backup that cannot be read", {{u"F.bak", "!"}}, false, Kind::Failed, u"F.bak", u"denied"},
        {"the copy fails", {}, true, Kind::Failed, u"F.bak", u"No space left on device"},
        {"F.bak a link to the file", {{u"F.bak", "~new"}}, false, Kind::Copied, u"F.bak.1", u""},
        {"F.bak the file under a second name", {{u"F.bak", "=F"}}, false, Kind::Copied, u"F.bak.1", u""},
        {"F.bak a link to a folder is passed over", {{u"F.bak", "~/"}}, false, Kind::Copied, u"F.bak.1", u""},
        {"an identical backup after a link", {{u"F.bak", "~new"}, {u"F.bak.1", "new"}}, false, Kind::Identical,
         u"F.bak.1", u""},
        {"a backup whose identity cannot be read", {{u"F.bak", "?new"}}, false, Kind::Copied, u"F.bak.1", u""},
        {"every name taken", taken, false, Kind::Failed, u"F.bak.999", u"free name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entries entries = c.before;
        entries[u"F"] = "new";
        // Taken after F is added, so the comparison below also shows that the original itself was
        // left alone.
        const Entries start = entries;
        const BackupOutcome got = makeBackup(u"F", servicesOver(entries, c.copyFails));
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.path, c.path);
        if (c.kind == Kind::Failed) {
            EXPECT_NE(got.reason.find(c.reasonPart), std::u16string::npos) << std::string(got.reason.begin(), got.reason.end());
        } else {
            EXPECT_EQ(got.reason, u"");
        }
        // Whatever was there is there unchanged; only a Copied adds one entry.
        for (const auto& [name, content] : start) EXPECT_EQ(entries.at(name), content);
        // The loop above finds changed entries but not additional ones; the size does. With no
        // backup yet, start holds F alone, and a Copied must end with two entries.
        EXPECT_EQ(entries.size(), start.size() + (c.kind == Kind::Copied ? 1 : 0));
        if (c.kind == Kind::Copied) {
            // The count comes first because at() would throw on a missing name; "(nothing)" gives
            // a readable failure instead.
            EXPECT_EQ(entries.count(c.path) ? entries.at(c.path) : "(nothing)", "new");
        }
    }
}

// Follows one file through three backups with a rewrite after the first, so the untouched original
// has to survive under the first name while later contents go to later ones.
TEST(SafeBackup, RunsOfBackupsOnDiskKeepTheOriginal) {
    morvel::testing::ScratchFolder dir;
    const std::string app = dir / "app";
    dir.file("app", "original");
    const std::u16string file = fromAnsi(app);

    BackupOutcome first = makeBackup(file);
    EXPECT_EQ(first.kind, Kind::Copied);
    EXPECT_EQ(first.path, file + u".bak");
    dir.file("app", "packed");  // what the packer made of it
    BackupOutcome second = makeBackup(file);
    EXPECT_EQ(second.kind, Kind::Copied);
    EXPECT_EQ(second.path, file + u".bak.1");
    // The file has not changed since the second backup. F.bak holds "original" and differs, .bak.1
    // holds "packed" and matches, so the search stops there without a new copy.
    BackupOutcome third = makeBackup(file);
    EXPECT_EQ(third.kind, Kind::Identical);
    EXPECT_EQ(third.path, file + u".bak.1");
    EXPECT_EQ(contentOf(app + ".bak"), "original");
    EXPECT_EQ(contentOf(app + ".bak.1"), "packed");

    dir.file("b", "b");
    dir.folder("b.bak");
    const BackupOutcome folder = makeBackup(fromAnsi(dir / "b"));
    EXPECT_EQ(folder.kind, Kind::Failed);
    EXPECT_FALSE(folder.reason.empty());

    // A missing original must be reported as a failure and must not leave an empty file at the
    // backup's name.
    const BackupOutcome missing = makeBackup(fromAnsi(dir / "missing"));
    EXPECT_EQ(missing.kind, Kind::Failed);
    EXPECT_FALSE(missing.reason.empty());
    EXPECT_FALSE(std::ifstream(dir / "missing.bak")) << "a backup of nothing";
}

// The name a backup would take holding another way to the original, or a
// file of its own. Only a file of its own with the same bytes spares the
// copy; whatever the name holds, an unpacked copy is left once the packer
// has written over the original, and it keeps the original's time.
TEST(SafeBackup, OnlyAFileOfItsOwnCountsAsTheBackup) {
    enum class Entry {
        SymbolicLinkToOriginal,
        HardLinkToOriginal,
        SymbolicLinkToIdentical,
        DanglingLink,
        IdenticalCopy,
        DifferentFile,
    };
    struct Case {
        const char* what;
        Entry entry;
        Kind kind;
        const char* path;  // the backup's name after a1
    };
    // Links are passed over even when the bytes behind them match now, because those bytes can
    // change through another name. The one entry that spares the copy is a separate file with
    // equal content.
    const Case cases[] = {
        {"a symbolic link to the original", Entry::SymbolicLinkToOriginal, Kind::Copied, ".bak.1"},
        {"a hard link to the original", Entry::HardLinkToOriginal, Kind::Copied, ".bak.1"},
        {"a symbolic link to an identical file", Entry::SymbolicLinkToIdentical, Kind::Copied, ".bak.1"},
        {"a symbolic link to nothing", Entry::DanglingLink, Kind::Copied, ".bak.1"},
        {"an identical copy", Entry::IdenticalCopy, Kind::Identical, ".bak"},
        {"a different file", Entry::DifferentFile, Kind::Copied, ".bak.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        morvel::testing::ScratchFolder dir;
        const std::string a1 = dir / "a1";
        const std::string bak = a1 + ".bak";
        dir.file("a1", "original");
        // 400 days back, so a copy stamped with the moment of copying could not pass for one that
        // kept the time. Moving the file's own time by whole hours keeps its fraction of a second
        // as the file system stored it.
        const auto time = std::filesystem::last_write_time(a1) - std::chrono::hours(24 * 400);
        std::filesystem::last_write_time(a1, time);
        dir.file("same", "original");
        // Stays true for the two cases that write an ordinary file; just the link helpers can
        // report that nothing was made.
        bool made = true;
        switch (c.entry) {
            case Entry::SymbolicLinkToOriginal: made = makeSymbolicLink(bak, a1); break;
            case Entry::HardLinkToOriginal: made = makeHardLink(bak, a1); break;
            case Entry::SymbolicLinkToIdentical: made = makeSymbolicLink(bak, dir / "same"); break;
            case Entry::DanglingLink: made = makeSymbolicLink(bak, dir / "nothing"); break;
            case Entry::IdenticalCopy: dir.file("a1.bak", "original"); break;
            case Entry::DifferentFile: dir.file("a1.bak", "older"); break;
        }
        // Without the link the name would be free, the backup would go to .bak, and the case would
        // fail for a reason that has nothing to do with makeBackup.
        if (!made) {
            std::cout << "not checked here, the system would not make " << c.what << "\n";
            continue;
        }
        const BackupOutcome got = makeBackup(fromAnsi(a1));
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.path, fromAnsi(a1 + c.path));
        dir.file("a1", "packed");  // in place, as a packer may write
        // After this write a link or second name of a1 reads "packed", so "original" here proves
        // that the backup has bytes of its own. For the identical copy the path is .bak, the file
        // that was there before.
        EXPECT_EQ(contentOf(a1 + c.path), "original");
        if (c.kind == Kind::Copied) {
            // An empty optional is unequal to any time, so a backup whose time cannot be read
            // fails here too.
            EXPECT_EQ(timeOf(a1 + c.path), time);
            // What was at the name is there as it was.
            const std::string kept = contentOf(bak);
            if (c.entry == Entry::DifferentFile) {
                EXPECT_EQ(kept, "older");
            }
            // The hard link is left out because it is an ordinary directory entry. is_symlink does
            // not follow the link, so the dangling one passes as well.
            if (c.entry != Entry::HardLinkToOriginal && c.entry != Entry::DifferentFile) {
                EXPECT_TRUE(std::filesystem::is_symlink(bak));
            }
        }
    }
}

TEST(SafeBackup, ComparingContents) {
    morvel::testing::ScratchFolder dir;
    std::string big(200'000, 'x');
    std::string bigOther = big;
    // Same length as big, so comparing sizes alone would not find the difference.
    bigOther[150'000] = 'y';  // past the first read
    dir.file("big", big);
    dir.file("big same", big);
    dir.file("big other", bigOther);
    dir.file("short", "abc");
    dir.file("empty", "");
    dir.file("empty too", "");
    dir.folder("folder");
    struct Case {
        const char* a;
        const char* b;
        bool same;
        bool fails;
    };
    // A failure must also report same as false, whichever side it comes from. A readable file
    // equals itself, but a folder compared with itself still fails: equal paths are no shortcut to
    // success.
    const Case cases[] = {
        {"big", "big same", true, false},   {"big", "big other", false, false}, {"big", "short", false, false},
        {"empty", "empty too", true, false}, {"big", "big", true, false},       {"big", "missing", false, true},
        {"missing", "big", false, true},     {"big", "folder", false, true},    {"folder", "folder", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const ContentsCompared got = morvel::platform::compareContents(fromAnsi(dir / c.a), fromAnsi(dir / c.b));
        EXPECT_EQ(got.same, c.same);
        EXPECT_EQ(got.failure.has_value(), c.fails);
        if (got.failure) {
            EXPECT_FALSE(got.failure->description.empty());
        }
    }
}

TEST(SafeBackup, CopyToANewNameNeverReplaces) {
    morvel::testing::ScratchFolder dir;
    dir.file("app", "new");
    dir.file("taken", "old");
    dir.folder("folder");
    EXPECT_EQ(morvel::platform::copyFileNew(fromAnsi(dir / "app"), fromAnsi(dir / "free")), std::nullopt);
    EXPECT_EQ(contentOf(dir / "free"), "new");
    for (const char* target : {"taken", "folder"}) {
        SCOPED_TRACE(target);
        const auto failed = morvel::platform::copyFileNew(fromAnsi(dir / "app"), fromAnsi(dir / target));
        // An ASSERT, since the next line dereferences the result.
        ASSERT_NE(failed, std::nullopt);
        EXPECT_NE(failed->systemCode, 0);
    }
    EXPECT_EQ(contentOf(dir / "taken"), "old");
    // Expects app, taken, folder and free: four names, from the one copy that succeeded and the
    // three entries made at the start. The iterator stays at the top level and leaves out "." and
    // "..".
    std::size_t names = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.root())) names += !e.path().empty();
    EXPECT_EQ(names, 4u) << "a temporary copy was left behind";
}
