#pragma once
// The program's environment.
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform {

// The value of the environment variable name, from the ANSI code page;
// nothing when it is not set.
std::optional<std::u16string> environmentVariable(std::u16string_view name);

// What separates the folders of PATH: ":" on POSIX, ";" on Windows.
char16_t searchPathSeparator();

}  // namespace morvel::platform
