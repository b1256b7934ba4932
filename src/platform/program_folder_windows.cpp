#include <windows.h>

#include <string>

#include "platform/codepage.h"
#include "platform/program_folder.h"

namespace morvel::platform {
namespace {

std::optional<std::u16string>& folderOverride() {
    static std::optional<std::u16string> folder;
    return folder;
}

// GetModuleFileNameA cuts a name that does not fit and says so only by
// filling the whole buffer.
std::string programFile() {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        if (buffer.size() >= 32768) return {};  // longer than any path the system takes
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::u16string programFolder() {
    if (folderOverride()) return *folderOverride();
    const std::string file = programFile();
    const std::size_t slash = file.find_last_of("\\/");
    if (slash == std::string::npos) {
        char current[MAX_PATH + 1] = {};
        const DWORD n = GetCurrentDirectoryA(sizeof current, current);
        return n > 0 && n < sizeof current ? fromAnsi(current) : u".";
    }
    std::string folder = file.substr(0, slash);
    // The root of a drive keeps its separator: "C:" alone would mean the
    // current folder of drive C.
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    return fromAnsi(folder);
}


void setProgramFolderForTesting(std::optional<std::u16string> folder) { folderOverride() = std::move(folder); }

}  // namespace morvel::platform
