#include <cstdio>

#include "file_io.h"

namespace fakeupx {

std::string temporaryName(const std::string& base, int number) {
    // The last dot starts the extension, a leading one too.
    const std::size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    stem = stem.substr(0, 255 - 4);
    if (number < 0) return stem + ".upx";
    char digits[16];  // room for any int, though the packer counts to 999
    std::snprintf(digits, sizeof digits, ".%03d", number);
    return stem + digits;
}

}  // namespace fakeupx
