#pragma once
// Profile files (Windows .ini files): one value read or written per call,
// on byte strings (UTF-8 in a file with the mark below, else the ANSI code
// page), or on program text converted as the file keeps its text. Nothing
// is kept open or cached.
//
// Section and key names compare without regard to ASCII letter case; the
// first section of that name and the first key of that name in it count.
// Blanks around names and values do not count, and one pair of matching
// double or single quotes around a whole value is dropped on reading. A
// UTF-8 byte-order mark at the start of the file is skipped on reading and
// kept on writing, on every platform; such a file is read and written by
// the rules of profile_text.h, on Windows too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::platform {

// The key's value, read whole, however long; "" for a key that is present
// with nothing after "=". nullopt when the file (or reading it), the section
// or the key is missing, so that the caller applies its default.
std::optional<std::string> readProfileString(std::string_view section, std::string_view key,
                                             const std::string& path);

struct ProfileValue {
    std::string section, key, value;
};

// How a write went: ok, or the system's own words for why not ("Permission
// denied", "Is a directory"), in the ANSI code page.
struct ProfileWriteResult {
    bool ok = true;
    std::string reason;
};

// Sets every value in order, as if one by one (a later value of the same key
// wins), creating the file, a section or a key when missing; every other
// byte of the file stays as it was. A value with blanks at its ends or
// quotes around it goes in one more pair of double quotes, so that it reads
// back as it was. The file is replaced once, whole or not at all: a crash
// or kill at any moment leaves the old file or the one with every value
// set, never a part or a mix. Fails, with nothing changed, when the file
// cannot be read or replaced (a read-only file or folder, a folder in its
// place) or when a name or a value would break the file's lines (an empty
// name, a line break or NUL anywhere, "=" in the key).
//
// Windows: a file without the mark is changed by the system's own
// WritePrivateProfileStringA, which may write the untouched lines anew in a
// form of their own (Wine's write CR LF throughout and drop blank lines);
// one with the mark by profile_text.h. Every value goes into one copy,
// <name>.tmp-XXXXXX beside the file, that then replaces it; one that an
// ended writer left behind is removed by the next write. A read-only file
// is left alone.
//
// POSIX: a link to the file is followed and stays a link; the file keeps
// its permission bits. The new file is written as <name>.tmp-XXXXXX beside
// the old one and renamed over it; one that a kill left behind is removed
// by the next write in that folder.
ProfileWriteResult writeProfileStrings(const std::vector<ProfileValue>& values, const std::string& path);

// The same on program text. A file that begins with the UTF-8 byte-order
// mark holds UTF-8 text: names and values are encoded so, and decoded so
// (on Windows a byte that is not UTF-8 becomes U+FFFD). Any other file
// holds text in the ANSI code page (codepage.h); on Windows a UTF-16 file
// is the system's, which reads and writes it in UTF-16. On POSIX, where the
// code page is UTF-8, both come to the same bytes.
std::optional<std::u16string> readProfileText(std::u16string_view section, std::u16string_view key,
                                              const std::u16string& path);

struct ProfileText {
    std::u16string section, key, value;
};

// As writeProfileStrings, encoded as the file that the write replaces
// keeps its text, whatever it held at an earlier read.
ProfileWriteResult writeProfileTexts(const std::vector<ProfileText>& values, const std::u16string& path);

// One value, as writeProfileStrings; false on failure.
inline bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path) {
    return writeProfileStrings({{std::string(section), std::string(key), std::string(value)}}, path).ok;
}

}  // namespace morvel::platform
