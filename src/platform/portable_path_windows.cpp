// The drive-letter scheme: a packer on the program's own drive is kept
// without its letter, which the drive stored per computer then supplies;
// a packer elsewhere (another drive, a network share) is kept whole, since
// the program's letter would name another file.
#include "platform/portable_path.h"

#include <string_view>

namespace morvel::platform {
namespace {

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// "X:" at the start: the path's drive letter, else 0.
char16_t driveLetter(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':') return 0;
    const char16_t letter = upper(path[0]);
    return letter >= u'A' && letter <= u'Z' ? letter : 0;
}

// A path that names its drive or share itself. No rest that the letter
// scheme writes (a path without its first character) has this form for a
// path the system could open, so both forms read back as they were meant.
bool standsAlone(std::u16string_view path) {
    return driveLetter(path) != 0 || (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

}  // namespace

std::u16string portableRest(const std::u16string& path, const std::u16string& programFolder) {
    const char16_t drive = driveLetter(path);
    const bool onProgramsDrive = drive != 0 && drive == driveLetter(programFolder);
    if (!onProgramsDrive && standsAlone(path)) return path;
    return path.empty() ? path : path.substr(1);
}

std::u16string portablePath(const std::u16string& drive, const std::u16string& rest, const std::u16string&) {
    return standsAlone(rest) ? rest : drive + rest;
}

}  // namespace morvel::platform
