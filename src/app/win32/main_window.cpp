#include "app/win32/main_window.h"

#include <commctrl.h>

#include "app/win32/window_icon.h"

namespace morvel::win32 {
namespace {

constexpr wchar_t kClassName[] = L"MorvelWindow";

// One icon for the program's lifetime: the class holds it for every window
// of the class.
HICON appIcon() {
    static const HICON icon = createAppIcon();
    return icon;
}

ATOM registerClass() {
    static ATOM atom = 0;
    if (atom) return atom;
    HICON icon = appIcon();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;  // replaced by the window's own on creation
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = icon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    atom = RegisterClassExW(&wc);
    return atom;
}

}  // namespace

MainWindow::MainWindow(DialogOverrides overrides)
    : cdlUPX_(std::move(overrides.openFile)),
      messageBox_(std::move(overrides.messageBox)),
      programEnd_(std::move(overrides.endProgram)) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&common);
    if (!registerClass()) {
        throw Error(static_cast<std::int32_t>(GetLastError()), u"frmUPXGUI", u"Cannot register the window class");
    }

    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    const std::u16string caption(form::kCaption);
    window_ = CreateWindowExW(kWindowExStyle, kClassName, wide(caption), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!window_) throw Error(static_cast<std::int32_t>(GetLastError()), u"frmUPXGUI", u"Cannot create the window");
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(appIcon()));
    try {
        w_ = buildWindowControls(window_);
    } catch (...) {
        DestroyWindow(window_);
        throw;
    }

    lstFiles_ = std::make_unique<Win32ListBox>(w_.lstFiles, u"lstFiles");
    txtUPXSource_ = std::make_unique<Win32TextBox>(w_.txtUPXSource, u"txtUPXSource");
    chkSubfolders_ = std::make_unique<Win32CheckBox>(w_.chkSubfolders, u"chkSubfolders");
    chkPortable_ = std::make_unique<Win32CheckBox>(w_.chkPortable, u"chkPortable");
    chkBackups_ = std::make_unique<Win32CheckBox>(w_.chkBackups, u"chkBackups");
    const std::vector<HWND> options = {w_.optCompress, w_.optTest, w_.optDecompress, w_.optList};
    optCompress_ = std::make_unique<Win32OptionButton>(w_.optCompress, options);
    optTest_ = std::make_unique<Win32OptionButton>(w_.optTest, options);
    optDecompress_ = std::make_unique<Win32OptionButton>(w_.optDecompress, options);
    optList_ = std::make_unique<Win32OptionButton>(w_.optList, options);
    cboCompression_ = std::make_unique<Win32ComboBox>(w_.cboCompression, u"cboCompression");
    cboSilence_ = std::make_unique<Win32ComboBox>(w_.cboSilence, u"cboSilence");
    rtbLog_ = std::make_unique<Win32RichTextBox>(w_.rtbLog, u"rtbLog");
    cdlUPX_.setOwner(window_);
    messageBox_.setOwner(window_);
    controls_ = std::make_unique<frmUPXGUI::Controls>(frmUPXGUI::Controls{
        *lstFiles_, *txtUPXSource_, *chkSubfolders_, *chkPortable_, *chkBackups_, *optCompress_, *optTest_,
        *optDecompress_, *optList_, *cboCompression_, *cboSilence_, *rtbLog_, cdlUPX_, messageBox_, programEnd_});
    frm_ = std::make_unique<frmUPXGUI>(*controls_);
    beat_ = std::make_unique<PaintBeat>(window_, [this] { return frm_->console() != nullptr; });
    rtbLog_->followBeat(*beat_);
    lstFiles_->followBeat(*beat_);

    // Only now do messages reach the logic: every adapter exists.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::windowProc));

    dropTarget_ = new FileDropTarget(
        [this](const std::vector<std::u16string>& names) { frm_->lstFiles_OLEDragDrop(names); });
    dropRegistered_ = RegisterDragDrop(w_.lstFiles, dropTarget_) == S_OK;
    // Drops that come as WM_DROPFILES instead reach the list box itself.
    DragAcceptFiles(w_.lstFiles, TRUE);
    SetWindowSubclass(w_.lstFiles, &MainWindow::listProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(w_.rtbLog, &MainWindow::logProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

MainWindow::~MainWindow() {
    if (window_ && IsWindow(window_)) {
        if (dropRegistered_) RevokeDragDrop(w_.lstFiles);
        RemoveWindowSubclass(w_.lstFiles, &MainWindow::listProc, 1);
        RemoveWindowSubclass(w_.rtbLog, &MainWindow::logProc, 1);
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (dropTarget_) dropTarget_->Release();
}

void MainWindow::load() {
    if (loaded_) return;
    loaded_ = true;
    frm_->Form_Load();
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
    if (message == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(wParam);
        const std::vector<std::u16string> names = droppedNames(drop);
        DragFinish(drop);
        reinterpret_cast<MainWindow*>(self)->frm_->lstFiles_OLEDragDrop(names);
        return 0;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::logProc(HWND log, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefSubclassProc(log, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        // Tab leaves the log for the next control, as in the rest of the
        // window, and tabbing into it leaves the caret at the end instead
        // of selecting the whole log.
        result &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_HASSETSEL);
    }
    return result;
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CLOSE:
            // Nothing refuses the close: the logic saves the settings and
            // ends the program from inside this handler.
            frm_->Form_Unload();
            return 0;
        case WM_ACTIVATE:
            // As a dialog does: the focus goes back to the control that had
            // it when the window was left, the first one at the start.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(window_, focus)) lastFocus_ = focus;
            } else {
                HWND target =
                    lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : GetNextDlgTabItem(window_, nullptr, FALSE);
                if (target) SetFocus(target);
            }
            return 0;
        case WM_TIMER:
            if (wParam == PaintBeat::kTimerId) {
                beat_->beat();
                return 0;
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        case WM_DESTROY:
            if (quitOnDestroy_) PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void MainWindow::command(int id, int code) {
    switch (id) {
        case idCmdCompress:
            if (code == BN_CLICKED) {
                frm_->cmdCompress_Click();
                beat_->catchUp();
            }
            break;
        case idCmdUPXSourceBrowse:
            if (code == BN_CLICKED) frm_->cmdUPXSourceBrowse_Click();
            break;
        case idChkSubfolders:
            if (code == BN_CLICKED) chkSubfolders_->clicked();
            break;
        case idChkPortable:
            if (code == BN_CLICKED) chkPortable_->clicked();
            break;
        case idChkBackups:
            if (code == BN_CLICKED) chkBackups_->clicked();
            break;
        case idCboCompression:
            if (code == CBN_EDITCHANGE) cboCompression_->edited();
            break;
        case idCboSilence:
            if (code == CBN_EDITCHANGE) cboSilence_->edited();
            break;
        default: break;
    }
}

}  // namespace morvel::win32
