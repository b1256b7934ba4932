// Rows taken out of the file list, and rows added through file dialogs.
#include <algorithm>

#include "app/frmUPXGUI.h"

#include "app/batch_run.h"
#include "app/packer_options.h"
#include "files/backup_restore.h"
#include "platform/conventions.h"
#include "platform/file_facts.h"
#include "settings/modINIHandling.h"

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

std::vector<std::int32_t> frmUPXGUI::rowsActedOn() const {
    std::vector<std::int32_t> rows = c_.lstFiles.selectedRows();
    // The keyboard's place counts when nothing is selected, as on first
    // focus: the row the user hears is the one the key removes.
    if (rows.empty() && c_.lstFiles.currentRow() >= 0) rows.push_back(c_.lstFiles.currentRow());
    return rows;
}

bool frmUPXGUI::canRemoveSelected() const { return !run_->running() && !rowsActedOn().empty(); }

bool frmUPXGUI::canRestoreFromBackup() const { return canRemoveSelected(); }

bool frmUPXGUI::canClearList() const { return !run_->running() && c_.lstFiles.listCount() > 0; }

void frmUPXGUI::removeSelectedRows() {
    const std::vector<std::int32_t> rows = rowsActedOn();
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

void frmUPXGUI::restoreSelected() {
    const std::vector<std::int32_t> rows = rowsActedOn();
    if (rows.empty()) return;
    if (run_->running()) {
        AddLog(u"Files cannot be restored from their backups during a run; they can once it has finished.", clrRed);
        return;
    }
    for (const std::int32_t row : rows) {
        const std::u16string name = c_.lstFiles.list(row);
        const RestoreOutcome outcome = restoreFromBackup(name);
        switch (outcome.kind) {
            case RestoreOutcome::Kind::Restored:
                AddLog(u"Restored " + name + u" from " + outcome.backup, clrWhite);
                // The last run's result is about the file that was replaced.
                c_.lstFiles.setRowResult(row, controls::RowMark::None, u"");
                break;
            case RestoreOutcome::Kind::NoBackup:
                AddLog(u"No backup copy of " + name + u" to restore from", clrRed);
                break;
            case RestoreOutcome::Kind::Failed:
                AddLog(u"Cannot restore " + name + u" from " + outcome.backup + u": " + outcome.reason, clrRed);
                break;
        }
    }
}

void frmUPXGUI::editPackerOptions() {
    const std::optional<std::u16string> options = c_.packerOptions.editOptions(run_->extraOptions());
    if (!options) return;
    // Kept as typed even when it cannot be split, so that the dialog shows
    // it again to be mended; a run refuses it until then.
    run_->setExtraOptions(*options);
    if (const std::optional<std::u16string> refusal = packerOptionsRefusal(*options)) AddLog(*refusal, clrRed);
}

std::u16string frmUPXGUI::addStartFolder() const {
    if (lastAddFolder_.empty() || !modINIHandling::FolderExists(lastAddFolder_)) return {};
    return lastAddFolder_;
}

void frmUPXGUI::addChosenFiles() {
    const std::vector<std::u16string> files = c_.cdlAddFiles.chooseFiles(addFilesFilters(), addStartFolder());
    if (files.empty()) return;
    lastAddFolder_ = platform::folderPart(files.front());
    dropIntake(files);
}

void frmUPXGUI::addChosenFolder() {
    const std::u16string folder = c_.cdlAddFiles.chooseFolder(addStartFolder());
    if (folder.empty()) return;
    lastAddFolder_ = folder;
    dropIntake({folder});
}

// The current row, selected or not, as for Remove: the row the user hears.
bool frmUPXGUI::canOpenContainingFolder() const { return c_.lstFiles.currentRow() >= 0; }

void frmUPXGUI::openContainingFolder() {
    const std::int32_t row = c_.lstFiles.currentRow();
    if (row < 0) return;
    const std::u16string file = c_.lstFiles.list(row);
    // Anything of that name will do: the file manager shows what is there.
    if (!platform::fileLength(file)) {
        AddLog(u"Cannot open the folder of " + file + u": it no longer exists.", clrRed);
        return;
    }
    if (const auto failure = c_.fileManager.showInFolder(file)) {
        AddLog(u"Cannot open the folder of " + file + u": " + *failure, clrRed);
    }
}

}  // namespace morvel
