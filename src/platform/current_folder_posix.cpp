/*
 * Reads the current folder with getcwd and resolves relative names against it. Names that start
 * with '/' skip that read, so they do not fail when the current folder cannot be had.
 */
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/absolute_name.h"
#include "platform/codepage.h"
#include "platform/current_folder.h"

namespace morvel::platform {

std::optional<std::u16string> currentFolder() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means only that the buffer is too short, so it doubles (256, 512, ...).
        if (errno != ERANGE) return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return fromAnsi(buffer);
}

std::optional<std::u16string> absoluteFromCurrentFolder(std::u16string_view name) {
    if (name.starts_with(u'/')) return absoluteName(name, u"/", NameStyle::Posix);
    const std::optional<std::u16string> folder = currentFolder();
    if (!folder) return std::nullopt;
    return absoluteName(name, *folder, NameStyle::Posix);
}

}  // namespace morvel::platform
