#pragma once
// How the file system here tells names apart.
#include <string>
#include <string_view>

namespace morvel::platform {

// A form of a file name that is equal for two names exactly when the file
// system here takes them for the same name: the name itself on POSIX; on
// Windows, which ignores case, the name in upper case.
std::u16string fileNameKey(std::u16string_view name);

}  // namespace morvel::platform
