#pragma once
// Names made absolute the way the shell's `realpath -s` makes them: from
// the text alone, without looking at the disk, so no link is resolved and
// a name that names nothing is made absolute all the same.
#include <functional>
#include <string>
#include <string_view>

namespace morvel::platform {

enum class NameStyle {
    Posix,    // "/" roots and separates
    Windows,  // "X:\" or "\\server\share" roots; "\" and "/" separate, "\" is written
};

// The current folder that Windows keeps for a drive other than the current
// one ("C:foo" is relative to it); empty when it keeps none, and the root
// of that drive serves.
using DriveFolder = std::function<std::u16string(char16_t drive)>;

// name from currentFolder (absolute, in the same style) when it is relative,
// with empty, "." and ".." parts taken out; ".." at the root stays there.
// The result ends in no separator except at a drive's root ("C:\") or the
// POSIX root. Windows: "\foo" is on the current folder's drive or share,
// "X:foo" in driveFolder's folder for X (the current folder when it is on
// X), and "\\?\" and "\\.\" names, which the system takes as they are, are
// left so. The empty name stays empty: it names nothing.
std::u16string absoluteName(std::u16string_view name, std::u16string_view currentFolder, NameStyle style,
                            const DriveFolder& driveFolder = {});

}  // namespace morvel::platform
