#pragma once
// The process's current folder, and names made absolute from it.
#include <string>
#include <string_view>

namespace morvel::platform {

// The current folder as the system reports it (on POSIX with links
// resolved, as getcwd gives it); "." when it cannot report one.
std::u16string currentFolder();

// name made absolute from the current folder, this platform's way
// (absolute_name.h): on Windows "X:foo" from the folder the system keeps
// for drive X.
std::u16string absoluteFromCurrentFolder(std::u16string_view name);

}  // namespace morvel::platform
