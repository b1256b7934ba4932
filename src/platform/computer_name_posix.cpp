#include <unistd.h>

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
    // One byte more than gethostname may fill, so a name it cut without a
    // NUL still ends in one.
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return "localhost";
    return buffer;
}

void setComputerNameForTesting(std::optional<std::string> name) { nameOverride() = std::move(name); }

}  // namespace morvel::platform
