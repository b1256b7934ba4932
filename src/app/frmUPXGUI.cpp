#include "app/frmUPXGUI.h"

#include <algorithm>
#include <string>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/conventions.h"

namespace morvel {

frmUPXGUI::frmUPXGUI(Controls controls) : c_(controls) {}
frmUPXGUI::~frmUPXGUI() = default;

std::u16string frmUPXGUI::errorText(const Error& e) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(e.number()));
    return platform::fromAnsi("Error " + std::to_string(e.number()) + " (0x" + hex + "): ") + e.description();
}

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
    endProgram();
}

void frmUPXGUI::endProgram() {
    // Nothing of a run in progress outlives the window: its packer is ended
    // as a second Stop ends it (which waits a short grace for it), and
    // should the program end return, as a test's does, the run starts no
    // further file.
    if (Console) {
        stops_ = std::max(stops_, 2);
        Console->Terminate();
    }
    c_.programEnd.endNow();
}

void frmUPXGUI::Form_Load() {
    handle([this] { loadSettings(); });
}

void frmUPXGUI::Form_Unload() {
    handle([this] { saveSettings(); });
    endProgram();
}

void frmUPXGUI::cmdCompress_Click() {
    handle([this] {
        if (Console) stopRun();
        else batchRun();
    });
}

void frmUPXGUI::Form_EscapeKey() {
    handle([this] {
        if (Console) stopRun();
    });
}

void frmUPXGUI::cmdUPXSourceBrowse_Click() {
    handle([this] {
        // The packer's own name first; all files for a packer by another
        // name (a distribution's, a release's with its version).
        const std::u16string chosen = c_.cdlUPX.showOpen(
            {{u"All UPX Executables", platform::packerFileName()}, {u"All Files", platform::allFilesPattern()}});
        if (!chosen.empty()) c_.txtUPXSource.setText(chosen);
    });
}

void frmUPXGUI::lstFiles_OLEDragDrop(const std::vector<std::u16string>& fileNames) {
    handle([&] { dropIntake(fileNames); });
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

std::u16string frmUPXGUI::ComputerName() { return platform::fromAnsi(platform::computerName()); }

}  // namespace morvel
