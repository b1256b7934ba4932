// POSIX directory search: the matching names of a folder are read, sorted
// and kept whole when the search starts, so stepping never touches the disk
// and the order does not depend on the file system's own.
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/dir_search_state.h"

namespace morvel::platform {
namespace {

using search::Entry;

class DirHandle {
public:
    explicit DirHandle(const char* path) : dir_(::opendir(path)) {}
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle() {
        if (dir_) ::closedir(dir_);
    }
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

enum class Kind { Regular, Directory, System };

Kind kindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return Kind::Regular;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    return Kind::System;
}

// The entry type that readdir hands out saves a stat per name; only links
// and file systems that do not fill it in need one.
Kind kindOf(DIR* dir, const dirent& entry) {
    switch (entry.d_type) {
        case DT_REG: return Kind::Regular;
        case DT_DIR: return Kind::Directory;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat st;
            if (::fstatat(::dirfd(dir), entry.d_name, &st, 0) != 0) return Kind::System;
            return kindOf(st);
        }
        default: return Kind::System;
    }
}

bool isHidden(std::string_view name) {
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

bool wanted(Kind kind, SearchFor what) {
    return kind == Kind::Regular ||
           (kind == Kind::Directory && what == SearchFor::EntriesAndDirectories);
}

bool hasWildcards(std::string_view namePattern) {
    return namePattern.find_first_of("*?") != std::string_view::npos;
}

// "*" any run of bytes, "?" one byte. Backtracks only to the latest "*",
// which is enough for a match without brackets.
bool matches(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*") return true;
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<Entry> exactName(const std::string& folder, const std::string& name, SearchFor what) {
    struct stat st;
    if (isHidden(name) || ::stat((folder + name).c_str(), &st) != 0) return {};
    const Kind kind = kindOf(st);
    if (!wanted(kind, what)) return {};
    return {Entry{name, kind == Kind::Directory}};
}

std::vector<Entry> matchingNames(const std::string& folder, const std::string& namePattern,
                                 SearchFor what) {
    std::vector<Entry> entries;
    DirHandle dir(folder.empty() ? "." : folder.c_str());
    if (!dir.get()) return entries;
    // A read error in mid-course ends the search with the entries found so
    // far, as an exhausted folder would.
    while (const dirent* found = ::readdir(dir.get())) {
        const std::string_view name = found->d_name;
        if (isHidden(name) || !matches(namePattern, name)) continue;
        const Kind kind = kindOf(dir.get(), *found);
        if (wanted(kind, what)) {
            entries.push_back(Entry{std::string(name), kind == Kind::Directory});
        }
    }
    search::sortForReport(entries);
    return entries;
}

}  // namespace

std::u16string dirStart(std::u16string_view pattern, SearchFor what) {
    search::clear();
    std::vector<Entry> entries;
    try {
        const std::string bytes = toAnsi(pattern);
        // A NUL would cut the path short and search somewhere else.
        if (bytes.empty() || bytes.find('\0') != std::string::npos) return u"";
        const std::size_t slash = bytes.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : bytes.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
        if (name.empty()) return u"";
        entries = hasWildcards(name) ? matchingNames(folder, name, what) : exactName(folder, name, what);
    } catch (const std::exception&) {
        // Out of memory while reading the folder: the search reports nothing,
        // which every caller already handles as "no such entry".
        return u"";
    }
    return search::begin(std::move(entries));
}


}  // namespace morvel::platform
