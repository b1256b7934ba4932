#include "platform/file_removal.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace morvel::platform {

std::optional<std::u16string> removeFile(std::u16string_view path) {
    const std::string bytes = toAnsi(path);
    // A NUL would cut the path short and name another entry.
    if (bytes.empty() || bytes.find('\0') != std::string::npos) return fromAnsi(std::strerror(ENOENT));
    // unlink never removes a folder (EISDIR or EPERM).
    if (::unlink(bytes.c_str()) != 0) return fromAnsi(std::strerror(errno));
    return std::nullopt;
}

}  // namespace morvel::platform
