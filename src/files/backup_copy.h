#pragma once
// The backup copy made before the packer touches a file. It never destroys
// anything: an earlier backup that differs from the file is kept and the
// new copy goes beside it under a free name; an identical one makes the
// copy unnecessary. A name that leads to the file itself, or may lead
// anywhere, is never taken for a backup.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_facts.h"

namespace morvel {

struct BackupOutcome {
    enum class Kind {
        Copied,     // a new backup was written to path
        Identical,  // the backup at path already holds the file: no copy made
        Failed,     // no backup: reason says why; the file must not be packed
    };
    Kind kind = Kind::Failed;
    std::u16string path;
    std::u16string reason;  // the system's reason, naming the step and the path
};

// What the backup asks of the file system; the platform's services by
// default, stand-ins in tests.
struct BackupServices {
    // The entry's attribute bits, empty when the name is free.
    std::function<std::optional<std::uint32_t>(const std::u16string&)> attributes = [](const std::u16string& p) {
        return platform::fileAttributes(p);
    };
    // Whether the name itself is a link, not followed.
    std::function<bool(const std::u16string&)> isLink = [](const std::u16string& p) { return platform::isLink(p); };
    // Which file the name leads to; empty when that cannot be read.
    std::function<std::optional<platform::FileIdentity>(const std::u16string&)> identity =
        [](const std::u16string& p) { return platform::fileIdentity(p); };
    std::function<platform::ContentsCompared(const std::u16string&, const std::u16string&)> compare =
        [](const std::u16string& a, const std::u16string& b) { return platform::compareContents(a, b); };
    // Copies to a name that must still be free; never replaces.
    std::function<std::optional<platform::CopyFailure>(const std::u16string&, const std::u16string&)> copyNew =
        [](const std::u16string& from, const std::u16string& to) { return platform::copyFileNew(from, to); };
    // Copies over whatever the name holds, in one step.
    std::function<std::optional<platform::CopyFailure>(const std::u16string&, const std::u16string&)> copyReplacing =
        [](const std::u16string& from, const std::u16string& to) { return platform::copyFileReplacing(from, to); };
};

// The names tried beyond FILE.bak: FILE.bak.1 up to this.
inline constexpr int kMostBackupNumbers = 999;

// FILE.bak for 0, else FILE.bak.N.
std::u16string backupName(const std::u16string& file, int number);

// Backs file up: to FILE.bak when that name is free; when a backup (FILE.bak,
// then FILE.bak.1, .2, ...) already holds the same bytes, nothing is copied;
// otherwise to the first free name after those that differ. Only a file of
// its own counts as a backup: a name that is a link (even to nowhere), or
// the file itself under another name (a hard link), is passed over like one
// that differs; so is one whose identity cannot be read. The copy keeps the
// file's modification time. FILE.bak being a folder, a comparison or the
// copy failing, or no free name give Failed.
// A name taken between the look and the copy is never replaced: the copy
// fails with the system's "file exists".
BackupOutcome makeBackup(const std::u16string& file, const BackupServices& services = {});

}  // namespace morvel
