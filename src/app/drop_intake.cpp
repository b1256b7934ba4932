// Files and folders dropped on the file list become its rows.
#include <iterator>
#include <string_view>

#include "app/frmUPXGUI.h"
#include "app/path_too_long.h"
#include "common/decimal.h"
#include "files/modAllFilesInFolders.h"
#include "platform/codepage.h"
#include "settings/modINIHandling.h"

namespace morvel {
namespace {

// A walk's names beyond the code page, in the words of a dropped one: a
// few on a line each, more on one line that names the first of them.
constexpr std::size_t kUnreachableNamed = 3;
constexpr std::u16string_view kCannotHold = u"Not added, the system's code page cannot hold this name: ";

std::vector<std::u16string> unreachableLines(const std::vector<std::u16string>& paths) {
    std::vector<std::u16string> lines;
    if (paths.size() <= kUnreachableNamed) {
        for (const std::u16string& path : paths) lines.push_back(std::u16string(kCannotHold) + path);
        return lines;
    }
    std::u16string line = u"Not added, the system's code page cannot hold these " +
                          decimal(static_cast<std::int64_t>(paths.size())) + u" names: ";
    for (std::size_t i = 0; i < kUnreachableNamed; ++i) line += paths[i] + u", ";
    line.resize(line.size() - 2);
    line += u" and " + decimal(static_cast<std::int64_t>(paths.size() - kUnreachableNamed)) + u" more";
    lines.push_back(std::move(line));
    return lines;
}

}  // namespace

void frmUPXGUI::dropIntake(const std::vector<std::u16string>& fileNames) {
    using modINIHandling::FileExists;
    using modINIHandling::FolderExists;
    const bool subfolders = c_.chkSubfolders.value() == 1;

    // Rows are gathered and appended in one go: one update of the list, not
    // one per row. What was gathered is still added if a step fails.
    std::vector<std::u16string> rows;
    // Backup copies and packer leftovers the walks left out: listed, a run
    // would pack them.
    std::int64_t leftOut = 0;
    // Files in the walks' folders whose names the packer cannot be given.
    std::vector<std::u16string> unreachable;
    auto append = [&] {
        if (!rows.empty()) c_.lstFiles.addItems(rows);
        if (leftOut == 1) AddLog(u"Left out 1 backup copy or packer temporary file", clrWhite);
        else if (leftOut > 1) AddLog(u"Left out " + decimal(leftOut) + u" backup copies and packer temporary files", clrWhite);
        for (const std::u16string& line : unreachableLines(unreachable)) AddLog(line, clrRed);
    };
    try {
        for (const std::u16string& name : fileNames) {
            // The packer gets its file names in the system's code page: a
            // name that the code page cannot hold would name some other file.
            if (!platform::ansiHoldsExactly(name)) {
                AddLog(std::u16string(kCannotHold) + name, clrRed);
                continue;
            }
            // Past the limit neither the packer nor the tests below reach
            // the file: it would pass for missing.
            if (const auto why = pathTooLong(name)) {
                AddLog(u"Not added, the path is " + *why + u" - move the file to a shorter path: " + name, clrRed);
                continue;
            }
            if (FolderExists(name)) {
                // The walk lists only what its searches reported as ordinary
                // files, which is all that a second test of each entry asks.
                std::int64_t copies = 0;
                std::vector<std::u16string> beyond;
                auto entries = modAllFilesInFolders::AllFilesInFolder(name, subfolders, &copies, &beyond);
                leftOut += copies;
                unreachable.insert(unreachable.end(), std::make_move_iterator(beyond.begin()),
                                   std::make_move_iterator(beyond.end()));
                if (modAllFilesInFolders::IsEmptyList(entries)) continue;
                if (rows.empty()) {
                    rows = std::move(entries);
                } else {
                    rows.insert(rows.end(), std::make_move_iterator(entries.begin()),
                                std::make_move_iterator(entries.end()));
                }
            } else if (FileExists(name)) {
                rows.push_back(name);
            }
        }
    } catch (...) {
        append();
        throw;
    }
    append();
}

}  // namespace morvel
