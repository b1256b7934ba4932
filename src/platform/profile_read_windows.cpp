// Windows profile reads: the system's own GetPrivateProfileStringA, so that
// the program reads its settings as every other program there reads .ini
// files. Three mends: a value is read whole however long (the buffer grows
// until it fits), a missing key is told apart from an empty value, and a
// file that begins with a UTF-8 byte-order mark is read past the mark, its
// text in UTF-8.
#include <windows.h>

#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "platform/profile_utf8_windows.h"
#include "platform/unique_handle_windows.h"

namespace morvel::platform {
namespace {

// The default the system hands back for a missing file, section or key. No
// value read from a file can hold it, since a value never holds a line
// break, and it neither starts nor ends with a blank, which the system
// would trim from a default.
constexpr char kMissing[] = "\x01morvel\nmissing\x01";

// A path without a folder would be looked for in the Windows folder.
std::string pathForSystem(const std::string& path) {
    if (path.find_first_of("\\/:") == std::string::npos) return ".\\" + path;
    return path;
}

// The whole text of a file that begins with the byte-order mark; nullopt
// for any other file, or one that cannot be read. The system's reader
// takes the mark for a part of the first line, which hides the first
// section, so such a file is read by the same rules without the system.
std::optional<std::string> markedText(const std::string& file) {
    const UniqueHandle h(CreateFileA(file.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.isOpen()) return std::nullopt;
    std::string text;
    char buffer[8192];
    DWORD n = 0;
    bool ok = true;
    while ((ok = ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr) != 0) && n > 0) {
        text.append(buffer, n);
        if (text.size() >= 3 && !text.starts_with(profile_text::kUtf8Mark)) break;
    }
    if (!ok || !text.starts_with(profile_text::kUtf8Mark)) return std::nullopt;
    return text;
}

// A NUL would end a name early and read another key; an empty key name
// would not be one key at all.
bool canAsk(std::string_view section, std::string_view key, const std::string& path) {
    return section.find('\0') == std::string_view::npos && key.find('\0') == std::string_view::npos && !key.empty() &&
           !path.empty() && path.find('\0') == std::string::npos;
}

// The value from the system's reader, names in the ANSI code page.
std::optional<std::string> systemValue(const std::string& s, const std::string& k, const std::string& file) {
    // The system reports a value cut to the buffer by returning its size
    // less one, so the buffer grows until the value leaves room.
    std::string buffer(1024, '\0');
    for (;;) {
        const DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), kMissing, buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), file.c_str());
        if (n + 1 < buffer.size()) {
            buffer.resize(n);
            break;
        }
        if (buffer.size() > 0x40000000) return std::nullopt;  // no settings file holds that much
        buffer.assign(buffer.size() * 4, '\0');
    }
    if (buffer == kMissing) return std::nullopt;
    return buffer;
}

}  // namespace

std::optional<std::string> readProfileString(std::string_view section, std::string_view key,
                                             const std::string& path) {
    if (!canAsk(section, key, path)) return std::nullopt;
    const std::string s(section), k(key), file = pathForSystem(path);
    if (const std::optional<std::string> text = markedText(file)) return profile_text::findValue(*text, s, k);
    return systemValue(s, k, file);
}

std::optional<std::u16string> readProfileText(std::u16string_view section, std::u16string_view key,
                                              const std::u16string& path) {
    const std::string ansiPath = toAnsi(path);
    if (!canAsk(toAnsi(section), toAnsi(key), ansiPath)) return std::nullopt;
    const std::string file = pathForSystem(ansiPath);
    if (const std::optional<std::string> text = markedText(file)) {
        const std::optional<std::string> value =
            profile_text::findValue(*text, profile_utf8::encode(section), profile_utf8::encode(key));
        if (!value) return std::nullopt;
        return profile_utf8::decode(*value);
    }
    const std::optional<std::string> value = systemValue(toAnsi(section), toAnsi(key), file);
    if (!value) return std::nullopt;
    return fromAnsi(*value);
}

}  // namespace morvel::platform
