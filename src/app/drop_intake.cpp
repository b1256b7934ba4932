// Files and folders dropped on the file list become its rows.
#include <iterator>

#include "app/frmUPXGUI.h"
#include "common/decimal.h"
#include "files/modAllFilesInFolders.h"
#include "platform/codepage.h"
#include "settings/modINIHandling.h"

namespace morvel {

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
    auto append = [&] {
        if (!rows.empty()) c_.lstFiles.addItems(rows);
        if (leftOut == 1) AddLog(u"Left out 1 backup copy or packer temporary file", clrWhite);
        else if (leftOut > 1) AddLog(u"Left out " + decimal(leftOut) + u" backup copies and packer temporary files", clrWhite);
    };
    try {
        for (const std::u16string& name : fileNames) {
            // The packer gets its file names in the system's code page: a
            // name that the code page cannot hold would name some other file.
            if (!platform::ansiHoldsExactly(name)) {
                AddLog(u"Not added, the system's code page cannot hold this name: " + name, clrRed);
                continue;
            }
            if (FolderExists(name)) {
                // The walk lists only what its searches reported as ordinary
                // files, which is all that a second test of each entry asks.
                std::int64_t copies = 0;
                auto entries = modAllFilesInFolders::AllFilesInFolder(name, subfolders, &copies);
                leftOut += copies;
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
