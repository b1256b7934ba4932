// Paths below the program folder are kept relative to it; any other path is
// kept as on Windows, so that copies of the program that know only the
// drive-letter scheme read it as before.
#include "platform/portable_path.h"

#include <string_view>

namespace morvel::platform {
namespace {

constexpr std::u16string_view kHere = u"./";

// The part of path below folder, or "" when path is not below it. A ".."
// step would lead out of it again, so such a path does not count.
std::u16string_view below(std::u16string_view path, std::u16string_view folder) {
    while (folder.size() > 1 && folder.back() == u'/') folder.remove_suffix(1);
    if (folder.empty() || !path.starts_with(folder)) return {};
    std::u16string_view rest = path.substr(folder.size());
    if (folder != u"/") {
        if (!rest.starts_with(u'/')) return {};
        rest.remove_prefix(1);
    }
    for (std::size_t at = 0; at <= rest.size();) {
        const std::size_t slash = std::min(rest.find(u'/', at), rest.size());
        if (rest.substr(at, slash - at) == u"..") return {};
        at = slash + 1;
    }
    return rest;
}

}  // namespace

std::u16string portableRest(const std::u16string& path, const std::u16string& programFolder) {
    const std::u16string_view inside = below(path, programFolder);
    if (!inside.empty()) return std::u16string(kHere) + std::u16string(inside);
    std::u16string_view rest = path;
    if (!rest.empty()) rest.remove_prefix(1);
    while (rest.starts_with(kHere)) rest.remove_prefix(kHere.size());
    return std::u16string(rest);
}

std::u16string portablePath(const std::u16string& drive, const std::u16string& rest,
                            const std::u16string& programFolder) {
    if (!rest.starts_with(kHere)) return drive + rest;
    std::u16string path = programFolder;
    if (path.empty() || path.back() != u'/') path += u'/';
    return path + rest.substr(kHere.size());
}

}  // namespace morvel::platform
