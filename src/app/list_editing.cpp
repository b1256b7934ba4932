// Rows taken out of the file list, and rows added through file dialogs.
#include <algorithm>

#include "app/frmUPXGUI.h"

#include "app/batch_run.h"
#include "platform/conventions.h"

namespace morvel {
namespace {

const char16_t kNotDuringARun[] = u"Rows cannot be removed during a run; they can once it has finished.";

// What the packer packs, by the extensions Windows gives them, and all
// files. Where programs have no extension (POSIX) the first would hide
// every program but Windows ones, so all files come first there.
std::vector<controls::FileFilter> addFilesFilters() {
    const controls::FileFilter programs{u"Programs and libraries (*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl)",
                                        u"*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl"};
    const controls::FileFilter all{u"All Files", platform::allFilesPattern()};
    if (platform::programsHaveExtensions()) return {programs, all};
    return {all, programs};
}

}  // namespace

std::vector<std::int32_t> frmUPXGUI::rowsToRemove() const {
    std::vector<std::int32_t> rows = c_.lstFiles.selectedRows();
    // The keyboard's place counts when nothing is selected, as on first
    // focus: the row the user hears is the one the key removes.
    if (rows.empty() && c_.lstFiles.currentRow() >= 0) rows.push_back(c_.lstFiles.currentRow());
    return rows;
}

bool frmUPXGUI::canRemoveSelected() const { return !run_->running() && !rowsToRemove().empty(); }

bool frmUPXGUI::canClearList() const { return !run_->running() && c_.lstFiles.listCount() > 0; }

void frmUPXGUI::removeSelectedRows() {
    const std::vector<std::int32_t> rows = rowsToRemove();
    if (rows.empty()) return;
    if (run_->running()) {
        AddLog(kNotDuringARun, clrRed);
        return;
    }
    c_.lstFiles.removeItems(rows);
    // The row that moved into the first removed one's place is next, so
    // that the key removes row after row.
    const std::int32_t count = c_.lstFiles.listCount();
    if (count > 0) c_.lstFiles.setListIndex(std::min(rows.front(), count - 1));
}

void frmUPXGUI::clearRows() {
    if (c_.lstFiles.listCount() == 0) return;
    if (run_->running()) {
        AddLog(kNotDuringARun, clrRed);
        return;
    }
    c_.lstFiles.clear();
}

void frmUPXGUI::addChosenFiles() {
    const std::vector<std::u16string> files = c_.cdlAddFiles.chooseFiles(addFilesFilters());
    if (!files.empty()) dropIntake(files);
}

void frmUPXGUI::addChosenFolder() {
    const std::u16string folder = c_.cdlAddFiles.chooseFolder();
    if (!folder.empty()) dropIntake({folder});
}

}  // namespace morvel
