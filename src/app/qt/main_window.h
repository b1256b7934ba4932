#pragma once
// The program's one window: the Qt controls, their adapters, and the
// window's logic, with each event wired to the logic's handler.
#include <QWidget>

#include "app/frmUPXGUI.h"
#include "app/system_file_manager.h"
#include "app/qt/basic_controls.h"
#include "app/qt/dialogs.h"
#include "app/qt/list_box.h"
#include "app/qt/paint_beat.h"
#include "app/qt/rich_text_box.h"
#include "app/qt/run_progress.h"
#include "app/qt/window_layout.h"

namespace morvel::qt {

class MainWindow final : public QWidget {
public:
    explicit MainWindow(DialogOverrides overrides = {});
    ~MainWindow() override;

    // The window's Load event: call once, before the window is first shown.
    // The controls hold their initial state until then.
    void load();

    frmUPXGUI& logic() { return frm_; }
    const frmUPXGUI::Controls& controls() const { return controls_; }
    const WindowWidgets& widgets() const { return w_; }

protected:
    // Nothing refuses the close: the logic saves the settings and ends the
    // program from inside this handler.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WindowWidgets w_;
    QtListBox lstFiles_;
    QtTextBox txtUPXSource_;
    QtCheckBox chkSubfolders_;
    QtCheckBox chkPortable_;
    QtCheckBox chkBackups_;
    QtOptionButton optCompress_;
    QtOptionButton optTest_;
    QtOptionButton optDecompress_;
    QtOptionButton optList_;
    QtComboBox cboCompression_;
    QtComboBox cboSilence_;
    QtRichTextBox rtbLog_;
    QtCommandButton cmdCompress_;
    QtFileOpenDialog cdlUPX_;
    QtMessageBox messageBox_;
    QtProgramEnd programEnd_;
    QtAddFilesDialog cdlAddFiles_;
    QtDoubleClickTime doubleClickTime_;
    QtRunProgress runProgress_;
    QtPackerOptionsDialog packerOptions_;
    QtFileSaveDialog cdlSaveLog_;
    SystemFileManager fileManager_;
    frmUPXGUI::Controls controls_;
    frmUPXGUI frm_;
    // During a run the window is painted on a beat, not for every change.
    PaintBeat paintBeat_;
    bool loaded_ = false;
    bool shownOnce_ = false;
};

}  // namespace morvel::qt
