#pragma once
// Which files of one folder a folder walk leaves out as copies of another
// file beside them: a backup copy NAME.bak or NAME.bak.N (N decimal
// digits) of a file NAME, and a packer temporary STEM.upx or STEM.000 ...
// STEM.999 of a file that the packer would give that temporary (STEM, or
// STEM with one extension): STEM.NNN only with STEM.upx and every lower
// number beside it, as the packer takes them in turn. Listed, they would be packed by the next run:
// a backup spoilt, a leftover packed in place.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// The form in which the file system compares names (platform::fileNameKey).
using NameKey = std::u16string (*)(std::u16string_view);

// One flag per name of names (the file names of one folder), true for a
// name to leave out. Names of the temporary's shape are never taken as the
// file a temporary belongs to. One pass over the names; a folder without a
// name of either shape costs no more.
std::vector<bool> copiesLeftOut(const std::vector<std::u16string>& names, NameKey key);

}  // namespace morvel
