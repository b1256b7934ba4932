#pragma once
// Finding the packer on PATH, for a start where the packer path names no
// file (the first start, or a packer that has been moved).
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

struct PackerSearch {
    std::u16string found;                // full path of the packer; empty when none was found
    std::vector<std::u16string> names;   // the names looked for, in order
    std::vector<std::u16string> looked;  // the folders looked in, in PATH's order
};

// Looks for each of the packer's names in turn (platform::packerSearchNames)
// in every folder of searchPath, a list in PATH's form; the first hit that
// is an executable ordinary file wins, so a name without the execute bit or
// a folder of that name is passed over. Empty and relative entries are left
// out: they would name a different file from another current folder.
PackerSearch findPackerOn(std::u16string_view searchPath);

// The same on the program's own PATH.
PackerSearch findPacker();

// The log line that tells the outcome: where the packer was found, or where
// it was looked for and how to set it.
std::u16string packerSearchLine(const PackerSearch& search);

}  // namespace morvel
