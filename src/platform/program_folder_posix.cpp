#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/codepage.h"
#include "platform/program_folder.h"

namespace morvel::platform {
namespace {

std::optional<std::u16string>& folderOverride() {
    static std::optional<std::u16string> folder;
    return folder;
}

// /proc/self/exe names the file that was started, links resolved. A file
// replaced while running shows as "<name> (deleted)", which changes only the
// name, not the folder.
std::string programFile() {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string currentFolder() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

}  // namespace

std::u16string programFolder() {
    if (folderOverride()) return *folderOverride();
    const std::string file = programFile();
    const std::size_t slash = file.rfind('/');
    if (file.empty() || slash == std::string::npos) return fromAnsi(currentFolder());
    return fromAnsi(slash == 0 ? std::string("/") : file.substr(0, slash));
}


void setProgramFolderForTesting(std::optional<std::u16string> folder) { folderOverride() = std::move(folder); }

}  // namespace morvel::platform
