// Windows directory search: FindFirstFileA/FindNextFileA with the system's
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

namespace morvel::platform {
namespace {

using search::Entry;

class FindHandle {
public:
    explicit FindHandle(HANDLE h) : handle_(h) {}
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    ~FindHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool wanted(DWORD attributes, SearchFor what) {
    if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return what == SearchFor::EntriesAndDirectories;
    return true;
}

std::vector<Entry> matchingNames(const std::string& pattern, SearchFor what) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAA found{};
    const FindHandle find(FindFirstFileA(pattern.c_str(), &found));
    if (find.get() == INVALID_HANDLE_VALUE) return entries;
    // A failure in mid-course ends the search with the names found so far,
    // as an exhausted folder would.
    do {
        if (wanted(found.dwFileAttributes, what)) {
            entries.push_back(Entry{found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
    } while (FindNextFileA(find.get(), &found));
    search::sortForReport(entries);
    return entries;
}

}  // namespace

std::u16string dirStart(std::u16string_view pattern, SearchFor what) {
    search::clear();
    std::vector<Entry> entries;
    try {
        const std::string bytes = toAnsi(pattern);
        if (bytes.empty() || bytes.find('\0') != std::string::npos) return u"";
        entries = matchingNames(bytes, what);
    } catch (const std::exception&) {
        // Out of memory while reading the folder: nothing found, which every
        // caller already handles as "no such entry".
        return u"";
    }
    return search::begin(std::move(entries));
}


}  // namespace morvel::platform
