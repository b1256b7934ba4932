#pragma once
// How portable mode keeps the packer path, so that program and packer can
// travel together: a "drive" stored for each computer, and a rest shared by
// all of them; the path is rebuilt from both at the next start.
#include <string>

namespace morvel::platform {

// The rest to store for path, with the program in programFolder.
//
// Windows: a path on the program's own drive without its first character,
// its drive letter; the drive stored per computer then puts the program's
// letter in front. A path on another drive or on a network share is stored
// whole. Any other path (relative, or from the root of the current drive)
// loses its first character, as it always did.
//
// POSIX, where there are no drive letters: a packer in programFolder or
// below it is stored relative to it, as "./" and the path from there, so
// that it is found again wherever the folder has moved. Any other path is
// stored without its first character, "/"; a rest that would then begin
// with "./" loses those (the same file), so the two forms never meet.
std::u16string portableRest(const std::u16string& path, const std::u16string& programFolder);

// The packer path from the drive stored for this computer and the stored
// rest: drive followed by rest, except a rest that is a whole path (on
// Windows one with its own drive letter or share), which is the path as it
// stands, and, on POSIX, a rest of the relative form, which is taken from
// programFolder whatever the drive.
std::u16string portablePath(const std::u16string& drive, const std::u16string& rest,
                            const std::u16string& programFolder);

}  // namespace morvel::platform
