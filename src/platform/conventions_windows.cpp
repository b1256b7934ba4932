/*
 * Gives the Windows answers as constants and tests on the text of a path, without asking the disk.
 */
#include "platform/conventions.h"

namespace morvel::platform {

char16_t pathSeparator() { return u'\\'; }
LineBreak outputLineBreak() { return LineBreak::CrLf; }
std::u16string packerFileName() { return u"upx.exe"; }
std::u16string allFilesPattern() { return u"*.*"; }
bool programsHaveExtensions() { return true; }

std::u16string folderPart(std::u16string_view path) {
    const std::size_t last = path.find_last_of(u"\\/");
    if (last == std::u16string_view::npos) return {};
    // "C:\upx.exe" is in "C:\", not in "C:", the current folder of drive C.
    const bool atRoot = last == 0 || (last == 2 && path[1] == u':');
    return std::u16string(path.substr(0, atRoot ? last + 1 : last));
}

std::vector<std::u16string> packerSearchNames() { return {u"upx.exe"}; }

bool isAbsolutePath(std::u16string_view path) {
    auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // Two leading separators pass whatever follows. "C:foo" and "\foo" fail both tests, since they
    // depend on a current folder or drive.
    if (path.size() >= 2 && separator(path[0]) && separator(path[1])) return true;
    return path.size() >= 3 && path[1] == u':' && separator(path[2]) &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

}  // namespace morvel::platform
