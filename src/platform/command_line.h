#pragma once
// Splitting a command line into an argument vector by the Windows rules, so
// that the command lines the program builds mean the same on every platform.
#include <string>
#include <string_view>
#include <vector>

namespace morvel::platform {

// Blanks and tabs separate arguments; double quotes group and are removed;
// 2n backslashes before a double quote give n backslashes and the quote
// toggles grouping; 2n+1 give n backslashes and a literal quote; every other
// backslash is literal. Works on bytes: any non-ASCII byte is kept as it is.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

}  // namespace morvel::platform
