/*
 * Looks variables up with getenv, converting name and value through the code page.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "platform/codepage.h"

namespace morvel::platform {

std::optional<std::u16string> environmentVariable(std::u16string_view name) {
    const char* value = std::getenv(toAnsi(name).c_str());
    // A variable set to nothing passes here and gives an empty string.
    if (value == nullptr) return std::nullopt;
    return fromAnsi(value);
}

char16_t searchPathSeparator() { return u':'; }

}  // namespace morvel::platform
