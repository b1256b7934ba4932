#pragma once
// Writing a whole file the safe way: under a temporary name beside it,
// flushed, then renamed over it.
#include <optional>
#include <string>
#include <string_view>

namespace morvel::platform {

// Writes bytes as the file path names. The file is either replaced whole or,
// on any failure, left as it was (also when path names a folder), and no
// temporary file survives. An old file keeps its permissions; a new one gets
// those of any new file (0666 less the umask on POSIX). Empty on success, else what failed
// and the system's reason ("Cannot replace /a/b.txt: Is a directory").
std::optional<std::u16string> writeFileReplacing(std::u16string_view path, std::string_view bytes);

}  // namespace morvel::platform
