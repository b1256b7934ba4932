// The two path tests share one idea: the ordinary-entry search decides
// whether the path is an ordinary file, and a readable length decides
// whether it exists at all. Whatever the search leaves out but still has a
// length (folders, hidden and system files) counts as a folder.
#include <exception>

#include "platform/conventions.h"
#include "platform/dir_search.h"
#include "platform/file_facts.h"
#include "settings/modINIHandling.h"

namespace morvel::modINIHandling {
namespace {

bool hasLength(const std::u16string& path) {
    const auto length = platform::fileLength(path);
    return length && *length >= 0;
}

// Whether the ordinary-entry search reports the entry that path names. The
// search takes "*" and "?" in the name as wildcards: no Windows name holds
// them, but a POSIX name may, and then the search reports the neighbours
// that the name matches as well (a folder "W*" beside a file "Wa"); only a
// report of the name itself counts.
bool searchReportsItself(const std::u16string& path) {
    const std::u16string first = platform::dirStart(path, platform::SearchFor::OrdinaryEntries);
    const std::size_t slash = path.rfind(platform::pathSeparator());
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (name.find_first_of(u"*?") == std::u16string::npos) return !first.empty();
    for (std::u16string reported = first; !reported.empty(); reported = platform::dirNext()) {
        if (reported == name) return true;
    }
    return false;
}

}  // namespace

bool FileExists(const std::u16string& path) {
    try {
        if (path.empty()) return false;
        if (!searchReportsItself(path)) return false;
        return hasLength(path);
    } catch (const std::exception&) {
        // A test that cannot be carried out means "no such file" to every
        // caller: the run logs the row as not found, the drop skips it.
        return false;
    }
}

bool FolderExists(const std::u16string& path) {
    try {
        if (searchReportsItself(path)) return false;
        return hasLength(path);
    } catch (const std::exception&) {
        // As in FileExists: a dropped name that cannot be tested is skipped.
        return false;
    }
}

}  // namespace morvel::modINIHandling
