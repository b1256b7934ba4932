#pragma once
// Showing a file in the desktop's file manager.
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform {

// Starts the file manager at the folder that holds file: on POSIX
// `xdg-open FOLDER` (looked up on PATH, the folder passed as one argument,
// no shell), on Windows Explorer with the file selected. Returns once it is
// started, without waiting for it; nothing of it is left for the program to
// reap. Empty on success, else why it could not start, in the system's
// words.
std::optional<std::u16string> showInFileManager(std::u16string_view file);

}  // namespace morvel::platform
