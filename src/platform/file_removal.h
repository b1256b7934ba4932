#pragma once
// Removing a file that Morvel knows to be a leftover of its own run.
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform {

// Removes the entry path names (a link itself, not what it leads to); a
// folder is never removed. Empty on success, else the system's reason in
// its own words ("Permission denied", "Access is denied.").
std::optional<std::u16string> removeFile(std::u16string_view path);

}  // namespace morvel::platform
