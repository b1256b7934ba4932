/*
 * Works on the text of names alone; whether a name is in use is left to the caller's function. One
 * direction goes from a file's path to its temporary's possible names, with packerTemporary asking
 * about packerTemporaryCandidate's name first and then rewriting its tail. The other goes from a
 * bare file name back to a stem.
 */
#include "files/packer_temporary.h"

#include "platform/conventions.h"

namespace morvel {
namespace {

bool isSeparator(char16_t c) {
    // Windows takes "/" as well, and a drive's colon ends a name too.
    const char16_t own = platform::pathSeparator();
    // The colon counts only where the separator is a backslash; elsewhere it is an ordinary
    // character of a name.
    return c == own || c == u'/' || (own == u'\\' && c == u':');
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Where the file name starts in path.
std::size_t nameStart(std::u16string_view path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) return i;
    }
    return 0;
}

// Where the last extension of path's file name starts; its end when it has
// none.
std::size_t extensionStart(std::u16string_view path) {
    const std::size_t name = nameStart(path);
    const std::size_t dot = path.rfind(u'.');
    // The last dot may belong to a folder: in "a.b/ls" it is at 1 but the name starts at 4, so
    // nothing is cut.
    return dot != std::u16string_view::npos && dot >= name ? dot : path.size();
}

}  // namespace

std::u16string_view packerStem(std::u16string_view fileName) {
    const std::size_t dot = fileName.rfind(u'.');
    return dot == std::u16string_view::npos ? fileName : fileName.substr(0, dot);
}

std::optional<std::u16string_view> packerTemporaryStem(std::u16string_view fileName, std::u16string_view upx) {
    // The stem may be empty, as for ".upx"; that is still a match, unlike nullopt.
    if (fileName.ends_with(upx)) return fileName.substr(0, fileName.size() - upx.size());
    if (fileName.size() >= 4) {
        const std::u16string_view tail = fileName.substr(fileName.size() - 4);
        if (tail[0] == u'.' && isDigit(tail[1]) && isDigit(tail[2]) && isDigit(tail[3]))
            return fileName.substr(0, fileName.size() - 4);
    }
    return std::nullopt;
}

std::u16string packerTemporaryCandidate(std::u16string_view path) {
    std::u16string name(path.substr(0, extensionStart(path)));
    name += kPackerTemporaryExtension;
    return name;
}

std::optional<std::u16string> packerTemporary(std::u16string_view path,
                                              const std::function<bool(const std::u16string&)>& taken) {
    std::u16string name = packerTemporaryCandidate(path);
    if (!taken(name)) return name;
    const std::size_t stem = name.size() - kPackerTemporaryExtension.size();
    for (int k = 0; k < kPackerTemporaryNumbers; ++k) {
        // Cutting back to the stem makes each number replace the last suffix; k = 42 gives ".042".
        name.resize(stem);
        name += u'.';
        name += static_cast<char16_t>(u'0' + k / 100);
        name += static_cast<char16_t>(u'0' + k / 10 % 10);
        name += static_cast<char16_t>(u'0' + k % 10);
        if (!taken(name)) return name;
    }
    return std::nullopt;
}

}  // namespace morvel
