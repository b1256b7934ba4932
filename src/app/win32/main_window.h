#pragma once
// The program's one window: the Win32 controls, their adapters, and the
// window's logic, with each event wired to the logic's handler.
#include <memory>
#include <vector>

#include "app/frmUPXGUI.h"
#include "app/win32/accessible.h"
#include "app/system_file_manager.h"
#include "app/win32/basic_controls.h"
#include "app/win32/dialogs.h"
#include "app/win32/drop_target.h"
#include "app/win32/rich_text_box.h"
#include "app/win32/run_progress.h"
#include "app/win32/window_layout.h"

namespace morvel::win32 {

class MainWindow {
public:
    // Creates the window hidden; throws morvel::Error when it cannot (no
    // display, say). OLE must be initialised on this thread for drops.
    explicit MainWindow(DialogOverrides overrides = {});
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The window's Load event: call once, before the window is first shown.
    void load();

    HWND window() const { return window_; }
    const WindowControls& widgets() const { return w_; }
    frmUPXGUI& logic() { return *frm_; }
    const frmUPXGUI::Controls& controls() const { return *controls_; }
    // The object the OLE drops on the list box and on its frame reach.
    IDropTarget* dropTarget() const { return dropTarget_; }
    // The text the list's tool tip shows with the mouse at this point of
    // the list's client area (empty over no row or a row without result).
    std::u16string listToolTipAt(POINT client) const;

    // Set by the program: closing the window then also ends the message loop
    // (which the logic's end of the program forestalls unless a test
    // answers it).
    void quitOnDestroy(bool quit) { quitOnDestroy_ = quit; }

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                     DWORD_PTR self);
    // The list's frame: files let go over the list, which it covers, go to
    // the list.
    static LRESULT CALLBACK listFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self);
    static LRESULT CALLBACK logProc(HWND log, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, int code);
    // Whether a drop let go at this screen point is the list's.
    bool overList(POINT screen) const;
    // A WM_DROPFILES drop on the list or its frame: handed to the list's
    // intake when it was let go over the list, and released.
    void takeDroppedFiles(HWND receiver, HDROP drop);
    // The file list's context menu at a screen point; runs what is chosen.
    void listMenu(POINT at, bool fromKeyboard);
    // The control answers a screen reader's questions with that look.
    void annotate(HWND control, AccessibleLook look);
    // The log's context menu at a screen point; runs what is chosen.
    void logMenu(POINT at);

    HWND window_ = nullptr;
    WindowControls w_{};
    ControlFonts fonts_;  // released after the destructor has destroyed the window and its controls
    std::unique_ptr<Win32ListBox> lstFiles_;
    std::unique_ptr<Win32TextBox> txtUPXSource_;
    std::unique_ptr<Win32CheckBox> chkSubfolders_;
    std::unique_ptr<Win32CheckBox> chkPortable_;
    std::unique_ptr<Win32CheckBox> chkBackups_;
    std::unique_ptr<Win32OptionButton> optCompress_;
    std::unique_ptr<Win32OptionButton> optTest_;
    std::unique_ptr<Win32OptionButton> optDecompress_;
    std::unique_ptr<Win32OptionButton> optList_;
    std::vector<HWND> options_;  // the option buttons, one group
    std::unique_ptr<Win32ComboBox> cboCompression_;
    std::unique_ptr<Win32ComboBox> cboSilence_;
    std::unique_ptr<Win32RichTextBox> rtbLog_;
    std::unique_ptr<Win32CommandButton> cmdCompress_;
    Win32FileOpenDialog cdlUPX_;
    Win32MessageBox messageBox_;
    Win32ProgramEnd programEnd_;
    Win32AddFilesDialog cdlAddFiles_;
    Win32DoubleClickTime doubleClickTime_;
    Win32PackerOptionsDialog packerOptions_;
    std::unique_ptr<Win32RunProgress> runProgress_;
    Win32FileSaveDialog cdlSaveLog_;
    SystemFileManager fileManager_;
    std::unique_ptr<frmUPXGUI::Controls> controls_;
    std::unique_ptr<frmUPXGUI> frm_;
    // The list's tool tip: the result of the row under the mouse.
    HWND toolTip_ = nullptr;
    std::int32_t toolTipRow_ = -1;
    std::wstring toolTipText_;
    // During a run the log and the list are drawn on a beat.
    std::unique_ptr<PaintBeat> beat_;
    FileDropTarget* dropTarget_ = nullptr;
    std::vector<HWND> dropTakers_;  // the windows registered for OLE drops, revoked at the end
    HWND lastFocus_ = nullptr;
    AccessibleRows listRows_;
    std::vector<HWND> annotated_;  // the controls that answer with an object of the window's
    bool loaded_ = false;
    bool quitOnDestroy_ = false;
};

}  // namespace morvel::win32
