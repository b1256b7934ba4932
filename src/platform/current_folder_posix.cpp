#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/absolute_name.h"
#include "platform/codepage.h"
#include "platform/current_folder.h"

namespace morvel::platform {

std::u16string currentFolder() {
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return u".";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return fromAnsi(buffer);
}

std::u16string absoluteFromCurrentFolder(std::u16string_view name) {
    return absoluteName(name, currentFolder(), NameStyle::Posix);
}

}  // namespace morvel::platform
