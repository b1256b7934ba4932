// Windows directory search: FindFirstFileW/FindNextFileW with the system's
// own name matching. The matching names are read and sorted when the
// search starts, and the system's search is closed at once, so stepping
// never touches the disk and the order is the same on every file system
// (NTFS sorts, FAT does not).
#include "platform/dir_search.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/dir_search_state.h"
#include "platform/unique_handle_windows.h"

namespace morvel::platform {
namespace {

using search::Entry;

bool wanted(DWORD attributes, SearchFor what) {
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return what == SearchFor::EntriesAndDirectories;
    return true;
}

struct Found {
    std::vector<Entry> entries;
    std::vector<UnreachableEntry> unreachable;
};

// The system's search in its wide form, so that a name the ANSI code page
// cannot hold is known as such: its ANSI form (a "?" or a best-fit letter in
// place of what the code page lacks) names no file, or another one, and
// every test of it fails. Such a name is passed over, so that whatever the
// search reports is a name the program can reach, and kept aside for the
// caller to tell the user.
Found matchingNames(const std::string& pattern, SearchFor what) {
    Found found;
    // The pattern as the ANSI form of the call would have seen it.
    const std::u16string widePattern = fromAnsi(pattern);
    WIN32_FIND_DATAW data{};
    const UniqueFindHandle find(FindFirstFileW(reinterpret_cast<const wchar_t*>(widePattern.c_str()), &data));
    if (!find.isOpen()) return found;
    // A failure in mid-course ends the search with the names found so far,
    // as an exhausted folder would.
    do {
        if (!wanted(data.dwFileAttributes, what)) continue;
        const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        std::u16string name(reinterpret_cast<const char16_t*>(data.cFileName));
        std::string bytes = toAnsi(name);
        if (fromAnsi(bytes) != name) {
            found.unreachable.push_back({std::move(name), directory});
            continue;
        }
        found.entries.push_back(Entry{std::move(bytes), directory});
    } while (FindNextFileW(find.get(), &data));
    search::sortForReport(found.entries);
    return found;
}

}  // namespace

std::u16string dirStart(std::u16string_view pattern, SearchFor what) {
    search::clear();
    Found found;
    try {
        const std::string bytes = toAnsi(pattern);
        if (bytes.empty() || bytes.find('\0') != std::string::npos) return u"";
        found = matchingNames(bytes, what);
    } catch (const std::exception&) {
        // Out of memory while reading the folder: nothing found, which every
        // caller already handles as "no such entry".
        return u"";
    }
    return search::begin(std::move(found.entries), std::move(found.unreachable));
}


}  // namespace morvel::platform
