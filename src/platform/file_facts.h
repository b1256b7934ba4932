#pragma once
// Facts about a path, and the backup copy. Every query but isLink follows
// links and reports failure as an empty result; none of them throws except
// for memory.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform {

// Length in bytes, without any 32-bit limit. Anything that exists has one:
// a folder, a pipe or a device reports the size its file system gives it,
// and is never opened to find out. Empty for a path that names nothing.
std::optional<std::int64_t> fileLength(std::u16string_view path);

constexpr std::uint32_t kAttrDirectory = 0x10;

// Attribute bits of the entry; kAttrDirectory is the only bit set on POSIX.
std::optional<std::uint32_t> fileAttributes(std::u16string_view path);

// True for an ordinary file that the system would start as a program: on
// POSIX one with the execute permission for this user, on Windows any
// ordinary file (the system looks at its content, not at a permission).
bool isExecutableFile(std::u16string_view path);

// True when the name itself is a symbolic link (on Windows any reparse
// point: a symbolic link, a junction, a mount point), whether or not what it
// leads to exists. False for anything else and for a free name.
bool isLink(std::u16string_view path);

// What tells two paths to the same entry apart from two equal entries: the
// device and inode on POSIX, the volume serial number and file index on
// Windows, so a hard link has its file's identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> fileIdentity(std::u16string_view path);

struct CopyFailure {
    int systemCode = 0;          // errno on POSIX, GetLastError() on Windows
    std::u16string description;  // says which step failed, on which path, and why
};

// What a copy does when its target's name is taken.
enum class ExistingTarget {
    Replace,  // a file of that name is replaced
    Refuse,   // the copy fails (the system's "file exists"), the entry stays
};

// Copies the ordinary file from to the name to. The copy is written under a
// temporary hidden name beside to and renamed to it only when complete and
// flushed to disk, so an existing target is either replaced whole or left
// untouched, and no temporary file survives a failure. The copy keeps the
// source's permission bits (on Windows its attributes) and its modification
// time, set before the copy gets its name. A link at to is replaced by the
// copy, not followed. With ExistingTarget::Refuse nothing is ever replaced:
// when to names an entry by the time the copy is complete, the copy fails
// and that entry is left as it was.
std::optional<CopyFailure> copyFile(std::u16string_view from, std::u16string_view to, ExistingTarget existing);

inline std::optional<CopyFailure> copyFileReplacing(std::u16string_view from, std::u16string_view to) {
    return copyFile(from, to, ExistingTarget::Replace);
}

inline std::optional<CopyFailure> copyFileNew(std::u16string_view from, std::u16string_view to) {
    return copyFile(from, to, ExistingTarget::Refuse);
}

// Whether two ordinary files hold the same bytes (links followed). A
// failure says which step failed, on which path, and why: either side
// missing, unreadable, or a folder.
struct ContentsCompared {
    bool same = false;
    std::optional<CopyFailure> failure;
};
ContentsCompared compareContents(std::u16string_view a, std::u16string_view b);

}  // namespace morvel::platform
