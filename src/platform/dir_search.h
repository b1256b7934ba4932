#pragma once
// The directory search: one search for the whole program, started with a
// pattern and then stepped name by name. Starting a search abandons the one
// in progress, so a caller runs its search to the end before it calls
// anything else that searches.
//
// A pattern is a folder path followed by a name pattern ("/home/u/*.*"); a
// pattern without a folder searches the current folder. Names come back
// without their folder. Hidden and system entries are never reported.
//
// Windows: the system's own name matching (without case, "*.*" as the
// system reads it) and its hidden and system attributes; directories only
// when asked for. Names come in the same fixed order as on POSIX. A name
// that the ANSI code page cannot hold exactly is not reported: in that code
// page it would name no file, or another one. dirUnreachable() has them.
//
// POSIX:
// - Ordinary entries are regular files, links followed. Directories (links
//   to directories too) are reported only when asked for. Hidden means the
//   name starts with "." ("." and ".." excepted); system means neither a
//   regular file nor a directory: devices, pipes, sockets, dangling links.
// - A name pattern without "*" or "?" matches exactly that one name, byte
//   for byte. With them, "*" matches any run of bytes and "?" one byte,
//   case-sensitively; "*.*" and "*" match every name, dotted or not. An
//   empty name pattern (a pattern that ends in "/") matches nothing.
// - Names come in a fixed order whatever the file system: bytes compared
//   with ASCII letters folded to upper case, as the Windows file system
//   orders them ("Z" before "_b" and "[x"), ties broken by bytes.
// - Every name is reported: the code page takes any bytes (codepage.h), so
//   a name that is not valid in the locale's encoding reaches the system
//   byte for byte and dirUnreachable() is always empty.
#include <string>
#include <string_view>
#include <vector>

namespace morvel::platform {

enum class SearchFor {
    OrdinaryEntries,         // files only
    EntriesAndDirectories,   // files and directories, "." and ".." included
};

// Starts a new search and returns its first name, or "" when nothing
// matches or the folder cannot be read. Never throws.
std::u16string dirStart(std::u16string_view pattern, SearchFor what);

// The next name of the search in progress; "" once it is exhausted (and on
// every later call until a new search starts). Never throws.
std::u16string dirNext();

// Whether the name dirStart or dirNext returned last is a directory, as the
// search saw it when it started (links followed). false after "".
bool dirReportedDirectory();

// The entries that the latest search matched and passed over because the
// system's code page cannot hold their names, sorted by name. They pass the
// same filters as the names reported (no hidden or system entries, no
// directories unless asked for). Kept until the next search starts.
struct UnreachableEntry {
    std::u16string name;  // the system's own, in full
    bool directory;
};
const std::vector<UnreachableEntry>& dirUnreachable();

}  // namespace morvel::platform
