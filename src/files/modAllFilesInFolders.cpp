#include "files/modAllFilesInFolders.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "files/copies_left_out.h"
#include "platform/conventions.h"
#include "platform/dir_search.h"
#include "platform/file_facts.h"
#include "platform/file_name_key.h"

namespace morvel::modAllFilesInFolders {
namespace {

using platform::FileIdentity;
using Ancestors = std::vector<FileIdentity>;

// A step that fails (memory exhausted) is skipped and the walk goes on: the
// user gets every file that could be listed instead of none.
template <class Step>
void tolerant(Step&& step) noexcept {
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Keeps the folder being walked on the ancestor path for as long as its
// subfolders are walked.
class OnPath {
public:
    OnPath(Ancestors& ancestors, const FileIdentity& folder) : ancestors_(ancestors) {
        ancestors_.push_back(folder);
    }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;
    ~OnPath() { ancestors_.pop_back(); }

private:
    Ancestors& ancestors_;
};

bool isDotEntry(const std::u16string& name) { return name == u"." || name == u".."; }

// What a walk leaves out, gathered over all of its folders.
struct LeftOut {
    std::int64_t copies = 0;
    std::vector<std::u16string>* unreachable = nullptr;  // not gathered when null
};

// folder ends in the separator. The directory search has one state for the
// whole program, so the folder's search runs to its end before its
// subfolders are walked.
TextList walk(const std::u16string& folder, bool subfolders, Ancestors& ancestors, LeftOut& leftOut) {
    TextList files = EmptyList();
    const auto identity = platform::fileIdentity(folder);
    if (identity && std::find(ancestors.begin(), ancestors.end(), *identity) != ancestors.end()) {
        return files;
    }
    const std::u16string pattern = folder + u"*.*";

    // One read of the folder serves both lists: the search that reports
    // directories too knows every name it reports as a file or a directory,
    // and its files are exactly those of the ordinary-entry search, in the
    // same order. Its file names are gathered first: whether one is a copy
    // of another beside it is known only once the folder is read.
    std::vector<std::u16string> names;
    TextList folders = EmptyList();
    const auto what = subfolders ? platform::SearchFor::EntriesAndDirectories : platform::SearchFor::OrdinaryEntries;
    for (auto name = platform::dirStart(pattern, what); !name.empty(); name = platform::dirNext()) {
        if (!platform::dirReportedDirectory()) {
            tolerant([&] { names.push_back(std::move(name)); });
            continue;
        }
        if (isDotEntry(name)) continue;
        tolerant([&] {
            std::u16string path = folder + name;
            // A name whose attributes cannot be read is still tried: its own
            // searches find nothing if it is no folder.
            const auto attributes = platform::fileAttributes(path);
            if (!attributes || (*attributes & platform::kAttrDirectory)) {
                AddToArray(folders, std::move(path));
            }
        });
    }
    // Read before any other search starts, which would replace them.
    if (leftOut.unreachable) {
        for (const platform::UnreachableEntry& entry : platform::dirUnreachable()) {
            tolerant([&] {
                leftOut.unreachable->push_back(folder + entry.name +
                                               (entry.directory ? std::u16string(1, platform::pathSeparator()) : u""));
            });
        }
    }
    // Without the memory to tell copies apart, every file is listed.
    std::vector<bool> copies;
    tolerant([&] { copies = copiesLeftOut(names, platform::fileNameKey); });
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i < copies.size() && copies[i]) ++leftOut.copies;
        else tolerant([&] { AddToArray(files, folder + names[i]); });
    }
    names = {};
    if (IsEmptyList(folders)) return files;

    tolerant([&] {
        std::optional<OnPath> onPath;
        if (identity) onPath.emplace(ancestors, *identity);
        for (const std::u16string& path : folders) {
            tolerant([&] {
                TextList below = walk(path + platform::pathSeparator(), subfolders, ancestors, leftOut);
                if (IsEmptyList(below)) return;
                if (IsEmptyList(files)) {
                    files = std::move(below);
                    return;
                }
                for (std::u16string& entry : below) {
                    tolerant([&] { AddToArray(files, std::move(entry)); });
                }
            });
        }
    });
    return files;
}

}  // namespace

void AddToArray(TextList& list, std::u16string value) {
    if (list.empty() || list[0].empty()) {
        list.resize(1);
        list[0] = std::move(value);
    } else {
        list.push_back(std::move(value));
    }
}

TextList AllFilesInFolder(std::u16string folder, bool subfolders, std::int64_t* leftOut,
                          std::vector<std::u16string>* unreachable) {
    const char16_t separator = platform::pathSeparator();
    if (folder.empty() || folder.back() != separator) folder += separator;
    Ancestors ancestors;
    if (unreachable) unreachable->clear();
    LeftOut left{0, unreachable};
    TextList files = walk(folder, subfolders, ancestors, left);
    if (leftOut) *leftOut = left.copies;
    return files;
}

}  // namespace morvel::modAllFilesInFolders
