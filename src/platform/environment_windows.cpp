/*
 * Reads variables through the ANSI call, again with a larger buffer until the value fits.
 */
#include "platform/environment.h"

#include <windows.h>

#include <vector>

#include "platform/codepage.h"

namespace morvel::platform {

std::optional<std::u16string> environmentVariable(std::u16string_view name) {
    const std::string key = toAnsi(name);
    std::vector<char> value(256);
    for (;;) {
        // A result of 0 means an unset variable or an empty value, and only the last error tells
        // them apart. It is cleared first so that a stale code cannot pass for
        // ERROR_ENVVAR_NOT_FOUND.
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableA(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::u16string();
        }
        // Too small: n is the size needed, its NUL included.
        if (n >= value.size()) {
            value.resize(n + 1);
            continue;
        }
        return fromAnsi(std::string_view(value.data(), n));
    }
}

char16_t searchPathSeparator() { return u';'; }

}  // namespace morvel::platform
