/*
 * Builds the window's widgets, wraps them in adapters and hands those to the logic object as one
 * set of controls, then routes each widget signal to a handler of that logic. User actions go from
 * widget to lambda to frm_, and results come back through the adapters. The paint beat asks frm_
 * whether a console exists and holds paints back while one does. load() has to run before the
 * first show, since the constructor does not run the logic's load handler.
 */
#include "app/qt/main_window.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QShowEvent>

#include "app/qt/click_event_time.h"
#include "app/qt/log_menu.h"

namespace morvel::qt {

// Members are initialised in the order the header declares them, not in the order written here. w_
// must come first because the adapters bind to its widgets, controls_ must follow the adapters,
// and frm_ must follow controls_.
MainWindow::MainWindow(DialogOverrides overrides)
    : w_(buildWindowWidgets(*this)),
      lstFiles_(*w_.lstFiles),
      txtUPXSource_(*w_.txtUPXSource),
      chkSubfolders_(*w_.chkSubfolders),
      chkPortable_(*w_.chkPortable),
      chkBackups_(*w_.chkBackups),
      optCompress_(*w_.optCompress),
      optTest_(*w_.optTest),
      optDecompress_(*w_.optDecompress),
      optList_(*w_.optList),
      cboCompression_(*w_.cboCompression),
      cboSilence_(*w_.cboSilence),
      rtbLog_(*w_.rtbLog),
      cmdCompress_(*w_.cmdCompress),
      cdlUPX_(*this, std::move(overrides.openFile)),
      messageBox_(*this, std::move(overrides.messageBox)),
      programEnd_(std::move(overrides.endProgram)),
      cdlAddFiles_(*this, std::move(overrides.openFiles), std::move(overrides.chooseFolder)),
      runProgress_(*this),
      packerOptions_(*this),
      cdlSaveLog_(*this, std::move(overrides.saveFile)),
      fileManager_(std::move(overrides.showInFolder)),
      controls_{lstFiles_,      txtUPXSource_,   chkSubfolders_,   chkPortable_,   chkBackups_,
                optCompress_,   optTest_,        optDecompress_,   optList_,       cboCompression_,
                cboSilence_,    rtbLog_,         cmdCompress_,     cdlUPX_,        messageBox_,
                programEnd_,    cdlAddFiles_,    doubleClickTime_, runProgress_,   packerOptions_,
                cdlSaveLog_,    fileManager_},
      frm_(controls_),
      paintBeat_(*this, [this] { return frm_.console() != nullptr; }) {
    rtbLog_.followBeat(paintBeat_);
    lstFiles_.followBeat(paintBeat_);
    // The handlers run whole, also when they pump events inside a run: a
    // click during a run is served nested, as the logic expects.
    auto* clickTime = new ClickEventTime(*w_.cmdCompress);
    // The handler returns only when its work is over, so catchUp() then flushes what the beat
    // still holds. If the last paint was 30 ms ago, the timer could otherwise delay the final
    // state by another 70 ms.
    connect(w_.cmdCompress, &QPushButton::clicked, this, [this, clickTime] {
        frm_.cmdCompress_Click(clickTime->take());
        paintBeat_.catchUp();
    });
    connect(w_.cmdUPXSourceBrowse, &QPushButton::clicked, this, [this] { frm_.cmdUPXSourceBrowse_Click(); });
    // Esc anywhere in the window is Stop during a run.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { frm_.Form_EscapeKey(); });
    w_.lstFiles->setDropHandler(
        [this](const std::vector<std::u16string>& names) { frm_.lstFiles_OLEDragDrop(names); });
    // The can... entries are callbacks rather than stored flags, so each call gets the logic's
    // answer for that moment.
    w_.lstFiles->setEditHandlers({
        .remove = [this] { frm_.lstFiles_RemoveSelected(); },
        .clear = [this] { frm_.lstFiles_Clear(); },
        .addFiles = [this] { frm_.lstFiles_AddFiles(); },
        .addFolder = [this] { frm_.lstFiles_AddFolder(); },
        .restore = [this] { frm_.lstFiles_RestoreFromBackup(); },
        .openFolder = [this] { frm_.lstFiles_OpenContainingFolder(); },
        .packerOptions = [this] { frm_.lstFiles_PackerOptions(); },
        .canRemove = [this] { return frm_.canRemoveSelected(); },
        .canClear = [this] { return frm_.canClearList(); },
        .canRestore = [this] { return frm_.canRestoreFromBackup(); },
        .canOpenFolder = [this] { return frm_.canOpenContainingFolder(); },
        .packersMenu = [this] { return frm_.packersMenu(); },
        .choosePackers = [this](std::int32_t setting) { frm_.lstFiles_ChoosePackers(setting); },
    });
    attachLogMenu(*w_.rtbLog, {
        .clear = [this] { frm_.rtbLog_Clear(); },
        .saveAs = [this] { frm_.rtbLog_SaveAs(); },
    });
}

MainWindow::~MainWindow() = default;

// The flag is set before Form_Load runs, so a repeated or nested call returns at once.
void MainWindow::load() {
    if (loaded_) return;
    loaded_ = true;
    frm_.Form_Load();
}

// A window can be shown again after being hidden; the scroll bars are marked on the first show
// only.
void MainWindow::showEvent(QShowEvent* event) {
    if (!shownOnce_) {
        shownOnce_ = true;
        markOpaqueScrollBars(*this);
    }
    QWidget::showEvent(event);
}

// The accept is reached only if Form_Unload returns, which it may when an endProgram override does
// not exit.
void MainWindow::closeEvent(QCloseEvent* event) {
    frm_.Form_Unload();
    event->accept();
}

}  // namespace morvel::qt
