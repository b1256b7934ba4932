#pragma once
// The folder walk: turns a dropped folder into the full paths of the
// ordinary files in it, and on request in all of its subfolders.
#include <cstdint>
#include <string>
#include <vector>

namespace morvel::modAllFilesInFolders {

// A list of texts indexed from 0 that always has at least one slot. A single
// slot holding the empty text is the empty list; the walk never appends the
// empty text, so it stands nowhere else.
using TextList = std::vector<std::u16string>;

inline TextList EmptyList() { return TextList(1); }
inline bool IsEmptyList(const TextList& list) {
    return list.empty() || (list.size() == 1 && list[0].empty());
}

// Appends value in place: into slot 0 when the list is empty, else into a new
// last slot. Amortised constant time. Running out of memory throws.
void AddToArray(TextList& list, std::u16string value);

// The ordinary files of folder in search order, followed, when subfolders is
// true, by the complete result of each subfolder in search order: depth
// first, each folder's own files before anything below it. Every path is the
// folder path, given one trailing separator when it has none, followed by
// names as the directory search reports them. Hidden and system entries are
// neither listed nor entered; "." and ".." are never entered.
//
// A backup copy or a packer temporary of a file beside it (files/
// copies_left_out.h) is left out: a run would pack it. leftOut, when
// given, is set to how many were.
//
// A file whose name the system's code page cannot hold is left out too:
// the packer is given its file in that code page, where the name would be
// another one (platform/dir_search.h). So is a subfolder of such a name,
// with everything in it. unreachable, when given, is set to their full
// paths in walk order, a subfolder's with a trailing separator. On POSIX
// every name is reachable.
//
// Links to folders are followed, but a folder that is already on the walk's
// own path down from folder is not entered again, so a link back to an
// enclosing folder adds nothing and the walk ends.
//
// A path that names no readable folder gives the empty list. Only running
// out of memory before the first search throws; later, a step that fails
// is skipped and loses only what that step would have added.
TextList AllFilesInFolder(std::u16string folder, bool subfolders, std::int64_t* leftOut = nullptr,
                          std::vector<std::u16string>* unreachable = nullptr);

}  // namespace morvel::modAllFilesInFolders
