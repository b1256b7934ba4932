/*
 * Answers the platform questions for POSIX with constants and plain tests for '/', without
 * touching the disk.
 */
#include "platform/conventions.h"

namespace morvel::platform {

char16_t pathSeparator() { return u'/'; }
LineBreak outputLineBreak() { return LineBreak::Lf; }
std::u16string packerFileName() { return u"upx"; }
std::u16string allFilesPattern() { return u"*"; }
bool programsHaveExtensions() { return false; }

std::u16string folderPart(std::u16string_view path) {
    const std::size_t last = path.rfind(u'/');
    if (last == std::u16string_view::npos) return {};
    // A separator at 0 is the root itself and is kept: "/upx" gives "/", "/usr/upx" gives "/usr".
    return std::u16string(path.substr(0, last == 0 ? 1 : last));
}

std::vector<std::u16string> packerSearchNames() { return {u"upx", u"upx-ucl"}; }
bool isAbsolutePath(std::u16string_view path) { return !path.empty() && path[0] == u'/'; }

}  // namespace morvel::platform
