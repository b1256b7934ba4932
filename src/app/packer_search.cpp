/*
 * Splits a search path into folders, tries each packer name in them and words the outcome for the
 * log. The search result carries the names and folders along with the hit, so the message is built
 * from it alone, without another look at PATH or the disk.
 */
#include "app/packer_search.h"

#include <algorithm>

#include "platform/conventions.h"
#include "platform/environment.h"
#include "platform/file_facts.h"
#include "platform/program_folder.h"

namespace morvel {
namespace {

std::vector<std::u16string> searchFolders(std::u16string_view searchPath) {
    std::vector<std::u16string> folders;
    const char16_t separator = platform::searchPathSeparator();
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = searchPath.find(separator, from);
        // With ":" as the separator, "/a:/b" gives two characters from 0, then everything from 3
        // on: the last entry has no separator after it, and npos as the count takes the rest.
        std::u16string entry(searchPath.substr(from, to == std::u16string_view::npos ? to : to - from));
        // Windows allows a folder in quotes, for one with a separator in it.
        if (entry.size() >= 2 && entry.front() == u'"' && entry.back() == u'"') entry = entry.substr(1, entry.size() - 2);
        // A folder that PATH names twice is looked in, and named, once.
        if (platform::isAbsolutePath(entry) && std::find(folders.begin(), folders.end(), entry) == folders.end())
            folders.push_back(std::move(entry));
        if (to == std::u16string_view::npos) break;
        from = to + 1;
    }
    return folders;
}

std::u16string joined(const std::vector<std::u16string>& items) {
    std::u16string text;
    for (const std::u16string& item : items) text += (text.empty() ? u"" : u", ") + item;
    return text;
}

}  // namespace

PackerSearch findPackerOn(std::u16string_view searchPath) {
    PackerSearch search;
    search.names = platform::packerSearchNames();
    search.looked = searchFolders(searchPath);
    const char16_t separator = platform::pathSeparator();
    // Names are the outer loop, so the first name in the last folder wins over the second name in
    // the first folder.
    for (const std::u16string& name : search.names) {
        for (const std::u16string& folder : search.looked) {
            // A root such as "/" already ends in the separator; adding another would double it.
            const bool ends = folder.ends_with(separator);
            const std::u16string candidate = ends ? folder + name : folder + separator + name;
            if (platform::isExecutableFile(candidate)) {
                search.found = candidate;
                return search;
            }
        }
    }
    return search;
}

// An unset PATH is searched as an empty one, which leads to the "names no folder" wording.
PackerSearch findPacker() { return findPackerOn(platform::environmentVariable(u"PATH").value_or(u"")); }

std::u16string packerSearchLine(const PackerSearch& search) {
    if (!search.found.empty()) return u"Found the packer on PATH: " + search.found;
    const std::u16string where = search.looked.empty() ? u"PATH names no folder" : u"looked in " + joined(search.looked);
    return u"No packer found (" + joined(search.names) + u"): " + where +
           u". The \"...\" button sets the packer.";
}

}  // namespace morvel
