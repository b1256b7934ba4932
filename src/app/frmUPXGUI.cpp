/*
 * Turns window events into work on the file list, the batch run, the log and the settings. Each
 * event handler passes its work to handle(), which shows an escaping exception in a message box
 * and then ends the program. The batch run is given the window's own list, packer path and combo
 * boxes and writes to the same log, so a click on Compress has only to set the packer count and
 * start it.
 */
#include "app/frmUPXGUI.h"

#include <string>

#include "app/batch_run.h"
#include "app/error_text.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/conventions.h"
#include "settings/modINIHandling.h"

namespace morvel {

// The order of the members in the class matters: log_ is built from c_ and run_ from both, so run_
// must stay declared after them.
frmUPXGUI::frmUPXGUI(Controls controls)
    : c_(controls),
      log_(c_.rtbLog),
      run_(std::make_unique<BatchRun>(BatchRun::Controls{c_.lstFiles, c_.txtUPXSource, c_.chkBackups,
                                                         c_.optDecompress, c_.optTest, c_.optList, c_.cboCompression,
                                                         c_.cboSilence, c_.cmdCompress, c_.messageBox,
                                                         c_.runProgress},
                                      log_)) {}
// Defined here because unique_ptr needs the complete BatchRun to delete it, and the header only
// declares that class.
frmUPXGUI::~frmUPXGUI() = default;

std::shared_ptr<clsConsoleCapture> frmUPXGUI::console() const { return run_->console(); }

template <typename Handler>
void frmUPXGUI::handle(Handler&& handler) {
    // What a handler leaves unhandled ends the program, after saying what
    // it was.
    try {
        handler();
        return;
    } catch (const Error& e) {
        c_.messageBox.show(errorText(e), u"Morvel", controls::kMbCritical);
    } catch (const std::exception& e) {
        c_.messageBox.show(platform::fromAnsi(e.what()), u"Morvel", controls::kMbCritical);
    }
    // Reached only after an exception, as success returns above.
    endProgram();
}

void frmUPXGUI::endProgram() {
    run_->end();
    c_.programEnd.endNow();
}

void frmUPXGUI::Form_Load() {
    handle([this] { loadSettings(); });
}

void frmUPXGUI::Form_Unload() {
    handle([this] { saveSettings(); });
    endProgram();
}

void frmUPXGUI::cmdCompress_Click(std::optional<std::uint32_t> eventTimeMs) {
    handle([this, eventTimeMs] {
        if (!run_->running()) {
            // Stored even when empty, so that after a start without an event time no later click
            // is taken for a double click.
            runClicked_ = eventTimeMs;
            applyPackers();
            run_->start();
            return;
        }
        // A double click on Compress would otherwise start the run and
        // stop it at once; Esc is not timed. The difference is taken
        // modulo 2^32, as the event clock wraps.
        if (eventTimeMs && runClicked_) {
            // Unsigned subtraction survives the wrap: a start at 4294967290 and a click at 194
            // give a gap of 200, which a limit of 500 ignores.
            const std::uint32_t gap = *eventTimeMs - *runClicked_;
            const std::int32_t within = c_.doubleClickTime.doubleClickMs();
            // A limit of zero or less turns the check off; cast to unsigned, -1 would become
            // 4294967295 and swallow nearly every Stop.
            if (within > 0 && gap < static_cast<std::uint32_t>(within)) return;
        }
        run_->stop();
    });
}

void frmUPXGUI::Form_EscapeKey() {
    handle([this] { run_->stop(); });
}

void frmUPXGUI::cmdUPXSourceBrowse_Click() {
    handle([this] {
        // The packer's own name first; all files for a packer by another
        // name (a distribution's, a release's with its version). A new
        // packer is most often a newer one beside the current.
        std::u16string folder = platform::folderPart(c_.txtUPXSource.text());
        if (!folder.empty() && !modINIHandling::FolderExists(folder)) folder.clear();
        const std::u16string chosen = c_.cdlUPX.showOpen(
            {{u"All UPX Executables", platform::packerFileName()}, {u"All Files", platform::allFilesPattern()}},
            folder);
        // An empty result leaves the current packer path as it is.
        if (!chosen.empty()) c_.txtUPXSource.setText(chosen);
    });
}

void frmUPXGUI::lstFiles_OLEDragDrop(const std::vector<std::u16string>& fileNames) {
    handle([&] { dropIntake(fileNames); });
}

void frmUPXGUI::lstFiles_CommandLine(const std::vector<std::u16string>& names) {
    handle([&] { commandLineIntake(names); });
}

void frmUPXGUI::lstFiles_RemoveSelected() {
    handle([this] { removeSelectedRows(); });
}

void frmUPXGUI::lstFiles_Clear() {
    handle([this] { clearRows(); });
}

void frmUPXGUI::lstFiles_AddFiles() {
    handle([this] { addChosenFiles(); });
}

void frmUPXGUI::lstFiles_AddFolder() {
    handle([this] { addChosenFolder(); });
}

void frmUPXGUI::lstFiles_RestoreFromBackup() {
    handle([this] { restoreSelected(); });
}

void frmUPXGUI::lstFiles_PackerOptions() {
    handle([this] { editPackerOptions(); });
}

void frmUPXGUI::lstFiles_OpenContainingFolder() {
    handle([this] { openContainingFolder(); });
}

void frmUPXGUI::rtbLog_Clear() {
    handle([this] { log_.clear(); });
}

void frmUPXGUI::rtbLog_SaveAs() {
    handle([this] { saveLog(); });
}

std::u16string frmUPXGUI::ComputerName() { return platform::fromAnsi(platform::computerName()); }

}  // namespace morvel
