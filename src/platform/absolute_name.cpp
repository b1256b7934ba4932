/*
 * Splits a name into a root and a stack of parts, then joins them again. A relative name starts
 * from the parts of its base folder and its own parts are added on top, so ".." in the name can
 * remove folders of the base. The root is kept apart from the stack, which is why no ".." can
 * reach it.
 */
#include "platform/absolute_name.h"

#include <vector>

namespace morvel::platform {
namespace {

// An absolute name in pieces: its root ("/", "C:\", "\\server\share") and
// the names below it.
struct Rooted {
    std::u16string root;
    std::vector<std::u16string> parts;
};

bool isSeparator(char16_t c, NameStyle style) { return c == u'/' || (style == NameStyle::Windows && c == u'\\'); }

void appendParts(Rooted& r, std::u16string_view rest, NameStyle style) {
    std::size_t i = 0;
    // The bound includes the end, where substr still gives an empty part, which is dropped like
    // those from doubled or trailing separators. "a/../../b" pushes a, pops it, ignores the second
    // ".." and leaves b.
    while (i <= rest.size()) {
        std::size_t end = i;
        while (end < rest.size() && !isSeparator(rest[end], style)) ++end;
        const std::u16string_view part = rest.substr(i, end - i);
        if (part == u"..") {
            if (!r.parts.empty()) r.parts.pop_back();
        } else if (!part.empty() && part != u".") {
            r.parts.emplace_back(part);
        }
        i = end + 1;
    }
}

std::u16string joined(const Rooted& r, char16_t separator) {
    std::u16string text = r.root;
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        // A root such as "C:\" or "/" already ends in the separator, while "\\server\share" does
        // not.
        if (!text.empty() && text.back() != separator) text += separator;
        text += r.parts[i];
    }
    return text;
}

bool hasDrive(std::u16string_view s) {
    return s.size() >= 2 && s[1] == u':' && ((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z'));
}

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// "\\server\share" and what lies below it; a share's name is part of the
// root, so ".." never climbs out of it.
Rooted uncRooted(std::u16string_view s) {
    constexpr NameStyle w = NameStyle::Windows;
    // The caller has checked that two separators lead the text.
    std::size_t i = 2;
    Rooted r{u"\\\\", {}};
    for (int piece = 0; piece < 2; ++piece) {
        while (i < s.size() && isSeparator(s[i], w)) ++i;
        std::size_t end = i;
        while (end < s.size() && !isSeparator(s[end], w)) ++end;
        // With no share given, the root stays at the server alone.
        if (end == i) break;
        if (piece == 1) r.root += u'\\';
        r.root += s.substr(i, end - i);
        i = end;
    }
    appendParts(r, s.substr(i), w);
    return r;
}

// An absolute Windows name (the current folder) in pieces.
Rooted windowsRooted(std::u16string_view s) {
    if (s.size() >= 2 && isSeparator(s[0], NameStyle::Windows) && isSeparator(s[1], NameStyle::Windows))
        return uncRooted(s);
    Rooted r;
    if (hasDrive(s)) {
        r.root = std::u16string(s.substr(0, 2)) + u'\\';
        s.remove_prefix(2);
    }
    appendParts(r, s, NameStyle::Windows);
    return r;
}

std::u16string windowsAbsolute(std::u16string_view name, std::u16string_view current, const DriveFolder& driveFolder) {
    constexpr NameStyle w = NameStyle::Windows;
    const auto sep = [&](std::size_t i) { return i < name.size() && isSeparator(name[i], w); };
    // This must come before the drive and single separator cases, since sep(0) alone also holds
    // for a share.
    if (sep(0) && sep(1)) {
        // "\\?\" and "\\.\" pass every check of the system's own: as given.
        if (name.size() >= 4 && (name[2] == u'?' || name[2] == u'.') && sep(3)) return std::u16string(name);
        return joined(uncRooted(name), u'\\');
    }
    Rooted r;
    std::u16string_view rest = name;
    if (hasDrive(name)) {
        rest.remove_prefix(2);
        if (sep(2)) {
            r.root = std::u16string(name.substr(0, 2)) + u'\\';
        } else {
            std::u16string base;
            if (hasDrive(current) && upper(current[0]) == upper(name[0])) base = current;
            else if (driveFolder) base = driveFolder(name[0]);
            // A folder on another drive, or none, is not used: "D:x" with no folder known for D
            // becomes "D:\x". Letters compare without case, and the result keeps the base's
            // letter.
            if (!hasDrive(base) || upper(base[0]) != upper(name[0])) base = std::u16string(name.substr(0, 2)) + u'\\';
            r = windowsRooted(base);
        }
    } else {
        r = windowsRooted(current);
        // Only the root of the current folder is kept: "\foo" from "C:\a\b" gives "C:\foo".
        if (sep(0)) r.parts.clear();
    }
    appendParts(r, rest, w);
    return joined(r, u'\\');
}

std::u16string posixAbsolute(std::u16string_view name, std::u16string_view current) {
    Rooted r{u"/", {}};
    // front() needs a name that is not empty, which absoluteName ensures. "../x" from "/a/b" gives
    // "/a/x".
    if (name.front() != u'/') appendParts(r, current, NameStyle::Posix);
    appendParts(r, name, NameStyle::Posix);
    return joined(r, u'/');
}

}  // namespace

std::u16string absoluteName(std::u16string_view name, std::u16string_view currentFolder, NameStyle style,
                            const DriveFolder& driveFolder) {
    // Without this, an empty Windows name would come out as the current folder.
    if (name.empty()) return {};
    return style == NameStyle::Windows ? windowsAbsolute(name, currentFolder, driveFolder)
                                       : posixAbsolute(name, currentFolder);
}

}  // namespace morvel::platform
