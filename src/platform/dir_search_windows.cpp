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

namespace morvel::platform {
namespace {

struct Entry {
    std::string name;
    bool directory;
};

struct SearchState {
    std::vector<Entry> entries;
    std::size_t next = 0;
    bool lastWasDirectory = false;
};

SearchState& theSearch() {
    static SearchState state;
    return state;
}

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

unsigned char foldAscii(unsigned char b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// The same order as on POSIX: ASCII letters without case, ties by bytes.
bool reportedBefore(const Entry& a, const Entry& b) {
    const std::size_t common = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = foldAscii(a.name[i]), y = foldAscii(b.name[i]);
        if (x != y) return x < y;
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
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
    std::sort(entries.begin(), entries.end(), reportedBefore);
    return entries;
}

}  // namespace

std::u16string dirStart(std::u16string_view pattern, SearchFor what) {
    SearchState& search = theSearch();
    search = SearchState{};
    try {
        const std::string bytes = toAnsi(pattern);
        if (bytes.empty() || bytes.find('\0') != std::string::npos) return u"";
        search.entries = matchingNames(bytes, what);
    } catch (const std::exception&) {
        // Out of memory while reading the folder: nothing found, which every
        // caller already handles as "no such entry".
        search = SearchState{};
        return u"";
    }
    return dirNext();
}

std::u16string dirNext() {
    SearchState& search = theSearch();
    search.lastWasDirectory = false;
    if (search.next >= search.entries.size()) return u"";
    try {
        const Entry& entry = search.entries[search.next++];
        std::u16string name = fromAnsi(entry.name);
        search.lastWasDirectory = entry.directory;
        return name;
    } catch (const std::exception&) {
        search = SearchState{};
        return u"";
    }
}

bool dirReportedDirectory() { return theSearch().lastWasDirectory; }

char16_t folderSeparator() { return u'\\'; }

}  // namespace morvel::platform
