// The backup copy that never destroys: where it goes, when it is skipped,
// and what fails; first over a file system of stand-ins, then on disk.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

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
// be read, anything else is a file's content.
using Entries = std::map<std::u16string, std::string>;

BackupServices servicesOver(Entries& entries, bool copyFails = false) {
    BackupServices s;
    s.attributes = [&entries](const std::u16string& p) -> std::optional<std::uint32_t> {
        const auto it = entries.find(p);
        if (it == entries.end()) return std::nullopt;
        return it->second == "/" ? morvel::platform::kAttrDirectory : 0u;
    };
    s.compare = [&entries](const std::u16string& a, const std::u16string& b) {
        if (entries.at(a) == "!" || entries.at(b) == "!") return ContentsCompared{false, CopyFailure{13, u"Cannot open X: denied"}};
        return ContentsCompared{entries.at(a) == entries.at(b), std::nullopt};
    };
    s.copyNew = [&entries, copyFails](const std::u16string& from,
                                      const std::u16string& to) -> std::optional<CopyFailure> {
        if (copyFails) return CopyFailure{28, u"Cannot write X: No space left on device"};
        if (entries.count(to)) return CopyFailure{17, u"Cannot create X: File exists"};
        entries[to] = entries.at(from);
        return std::nullopt;
    };
    return s;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(SafeBackup, GoesToAFreeNameOrIsSkippedButNeverReplaces) {
    struct Case {
        const char* what;
        Entries before;  // besides F = "new"
        bool copyFails;
        Kind kind;
        std::u16string path;
        std::u16string reasonPart;  // in the reason, for Failed
    };
    Entries taken;
    for (int n = 1; n <= morvel::kMostBackupNumbers; ++n) taken[u"F.bak." + fromAnsi(std::to_string(n))] = "old";
    taken[u"F.bak"] = "old";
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
        {"every name taken", taken, false, Kind::Failed, u"F.bak.999", u"free name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entries entries = c.before;
        entries[u"F"] = "new";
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
        EXPECT_EQ(entries.size(), start.size() + (c.kind == Kind::Copied ? 1 : 0));
        if (c.kind == Kind::Copied) {
            EXPECT_EQ(entries.at(c.path), "new");
        }
    }
}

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

    const BackupOutcome missing = makeBackup(fromAnsi(dir / "missing"));
    EXPECT_EQ(missing.kind, Kind::Failed);
    EXPECT_FALSE(missing.reason.empty());
    EXPECT_FALSE(std::ifstream(dir / "missing.bak")) << "a backup of nothing";
}

TEST(SafeBackup, ComparingContents) {
    morvel::testing::ScratchFolder dir;
    std::string big(200'000, 'x');
    std::string bigOther = big;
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
        ASSERT_NE(failed, std::nullopt);
        EXPECT_NE(failed->systemCode, 0);
    }
    EXPECT_EQ(contentOf(dir / "taken"), "old");
    std::size_t names = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.root())) names += !e.path().empty();
    EXPECT_EQ(names, 4u) << "a temporary copy was left behind";
}
