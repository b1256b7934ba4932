#pragma once
// What the platforms' directory searches share: the program's one search
// state, stepped name by name, and the fixed order of its names. Each
// platform file only finds the entries.
#include <string>
#include <vector>

#include "platform/dir_search.h"

namespace morvel::platform::search {

struct Entry {
    std::string name;  // bytes as the file system gives them
    bool directory;
};

// Puts entries in the order names are reported in on every platform: bytes
// compared with ASCII letters folded to upper case (the Windows file
// system's order, so "_b" comes after "Z"), ties broken by bytes.
void sortForReport(std::vector<Entry>& entries);

// Abandons the search in progress.
void clear();

// Makes entries, already in report order, the search in progress and
// returns its first name ("" when there is none). unreachable are the
// entries it passed over (dirUnreachable), in any order.
std::u16string begin(std::vector<Entry> entries, std::vector<UnreachableEntry> unreachable = {});

}  // namespace morvel::platform::search
