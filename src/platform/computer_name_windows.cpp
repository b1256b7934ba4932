#include <windows.h>

#include "platform/computer_name.h"

namespace morvel::platform {
namespace {

std::optional<std::string>& nameOverride() {
    static std::optional<std::string> name;
    return name;
}

}  // namespace

std::string computerName() {
    if (nameOverride()) return *nameOverride();
    // Far more than the NetBIOS name's 15 characters, so no name is refused
    // for its length.
    char buffer[256] = {};
    DWORD size = sizeof buffer - 1;
    if (!GetComputerNameA(buffer, &size) || buffer[0] == '\0') return "localhost";
    return std::string(buffer, size);
}

void setComputerNameForTesting(std::optional<std::string> name) { nameOverride() = std::move(name); }

}  // namespace morvel::platform
