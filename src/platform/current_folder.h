#pragma once
// The process's current folder, and names made absolute from it.
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform {

// The current folder as the system reports it (on POSIX with links
// resolved, as getcwd gives it); none when it cannot report one (it was
// removed, or a folder above it cannot be read).
std::optional<std::u16string> currentFolder();

// name made absolute from the current folder, this platform's way
// (absolute_name.h): on Windows "X:foo" from the folder the system keeps
// for drive X. None when the name is relative and the current folder
// cannot be had: no other folder stands in for it.
std::optional<std::u16string> absoluteFromCurrentFolder(std::u16string_view name);

}  // namespace morvel::platform
