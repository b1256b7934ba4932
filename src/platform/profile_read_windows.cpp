// Windows profile reads: the system's own GetPrivateProfileStringA, so that
// the program reads its settings as every other program there reads .ini
// files. Two mends: a value is read whole however long (the buffer grows
// until it fits), and a missing key is told apart from an empty value.
#include <windows.h>

#include "platform/profile_file.h"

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

}  // namespace

std::optional<std::string> readProfileString(std::string_view section, std::string_view key,
                                             const std::string& path) {
    const std::string s(section), k(key);
    // A NUL would end a name early and read another key; an empty key name
    // would not be one key at all.
    if (s.find('\0') != std::string::npos || k.find('\0') != std::string::npos || k.empty()) return std::nullopt;
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    const std::string file = pathForSystem(path);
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

}  // namespace morvel::platform
