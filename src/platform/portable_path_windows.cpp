// The drive-letter scheme: the rest is the path without its letter.
#include "platform/portable_path.h"

namespace morvel::platform {

std::u16string portableRest(const std::u16string& path, const std::u16string&) {
    return path.empty() ? path : path.substr(1);
}

std::u16string portablePath(const std::u16string& drive, const std::u16string& rest, const std::u16string&) {
    return drive + rest;
}

}  // namespace morvel::platform
