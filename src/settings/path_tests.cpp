// The two path tests share one idea: the ordinary-entry search decides
// whether the path is an ordinary file, and a readable length decides
// whether it exists at all. Whatever the search leaves out but still has a
// length (folders, hidden and system files) counts as a folder.
#include <exception>

#include "platform/dir_search.h"
#include "platform/file_facts.h"
#include "settings/modINIHandling.h"

namespace morvel::modINIHandling {
namespace {

bool hasLength(const std::u16string& path) {
    const auto length = platform::fileLength(path);
    return length && *length >= 0;
}

}  // namespace

bool FileExists(const std::u16string& path) {
    try {
        if (path.empty()) return false;
        if (platform::dirStart(path, platform::SearchFor::OrdinaryEntries).empty()) return false;
        return hasLength(path);
    } catch (const std::exception&) {
        // A test that cannot be carried out means "no such file" to every
        // caller: the run logs the row as not found, the drop skips it.
        return false;
    }
}

bool FolderExists(const std::u16string& path) {
    try {
        if (!platform::dirStart(path, platform::SearchFor::OrdinaryEntries).empty()) return false;
        return hasLength(path);
    } catch (const std::exception&) {
        // As in FileExists: a dropped name that cannot be tested is skipped.
        return false;
    }
}

}  // namespace morvel::modINIHandling
