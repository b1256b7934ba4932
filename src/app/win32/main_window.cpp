#include "app/win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "app/form_table.h"
#include "app/win32/accessible.h"
#include "app/win32/dpi.h"
#include "app/win32/focus_frame.h"
#include "app/win32/window_icon.h"

namespace morvel::win32 {
namespace {

constexpr wchar_t kClassName[] = L"MorvelWindow";

// The "Packers at once" entries' commands, clear of the menu's own (its
// entry's place plus one).
constexpr std::size_t kPackersFirstCommand = 100;

// The DPI messages, for headers of systems that predate them.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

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

// The outer size of the window whose client area is the drawn one at dpi.
SIZE windowSizeAt(UINT dpi) {
    const int at = static_cast<int>(dpi);
    return windowSizeFor(form::pixels(form::kClientWidth, at), form::pixels(form::kClientHeight, at), kWindowStyle,
                         kWindowExStyle, dpi);
}

// Makes the client area the drawn one at dpi, keeping the window's top-left
// corner. The frame is measured, not only computed: where the system does
// not scale the frame with the DPI (per-monitor awareness of the first
// version; Wine) the computed frame is off.
void fitClientArea(HWND window, UINT dpi) {
    const int at = static_cast<int>(dpi);
    const int width = form::pixels(form::kClientWidth, at), height = form::pixels(form::kClientHeight, at);
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int dx = width - client.right, dy = height - client.bottom;
    if (dx == 0 && dy == 0) return;
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

MainWindow::MainWindow(DialogOverrides overrides)
    : cdlUPX_(std::move(overrides.openFile)),
      messageBox_(std::move(overrides.messageBox)),
      programEnd_(std::move(overrides.endProgram)),
      cdlAddFiles_(std::move(overrides.openFiles), std::move(overrides.chooseFolder)),
      cdlSaveLog_(std::move(overrides.saveFile)),
      fileManager_(std::move(overrides.showInFolder)) {
    INITCOMMONCONTROLSEX common{sizeof common, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&common);
    if (!registerClass()) {
        throw Error(static_cast<std::int32_t>(GetLastError()), u"frmUPXGUI", u"Cannot register the window class");
    }

    // Sized once it is known which monitor, and so which DPI, it is on.
    const std::u16string caption(form::kCaption);
    window_ = CreateWindowExW(kWindowExStyle, kClassName, wide(caption), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              kClientWidth, kClientHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) throw Error(static_cast<std::int32_t>(GetLastError()), u"frmUPXGUI", u"Cannot create the window");
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(appIcon()));
    try {
        const UINT dpi = dpiOf(window_);
        const SIZE size = windowSizeAt(dpi);
        SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        fitClientArea(window_, dpi);
        w_ = buildWindowControls(window_, dpi, fonts_);
    } catch (...) {
        DestroyWindow(window_);
        throw;
    }

    lstFiles_ = std::make_unique<Win32ListBox>(w_.lstFiles, u"lstFiles");
    txtUPXSource_ = std::make_unique<Win32TextBox>(w_.txtUPXSource, u"txtUPXSource");
    chkSubfolders_ = std::make_unique<Win32CheckBox>(w_.chkSubfolders, u"chkSubfolders");
    chkPortable_ = std::make_unique<Win32CheckBox>(w_.chkPortable, u"chkPortable");
    chkBackups_ = std::make_unique<Win32CheckBox>(w_.chkBackups, u"chkBackups");
    options_ = {w_.optCompress, w_.optTest, w_.optDecompress, w_.optList};
    optCompress_ = std::make_unique<Win32OptionButton>(w_.optCompress, options_);
    optTest_ = std::make_unique<Win32OptionButton>(w_.optTest, options_);
    optDecompress_ = std::make_unique<Win32OptionButton>(w_.optDecompress, options_);
    optList_ = std::make_unique<Win32OptionButton>(w_.optList, options_);
    cboCompression_ = std::make_unique<Win32ComboBox>(w_.cboCompression, u"cboCompression");
    cboSilence_ = std::make_unique<Win32ComboBox>(w_.cboSilence, u"cboSilence");
    rtbLog_ = std::make_unique<Win32RichTextBox>(w_.rtbLog, u"rtbLog");
    cmdCompress_ = std::make_unique<Win32CommandButton>(w_.cmdCompress);
    cdlUPX_.setOwner(window_);
    messageBox_.setOwner(window_);
    cdlAddFiles_.setOwner(window_);
    packerOptions_.setOwner(window_);
    cdlSaveLog_.setOwner(window_);
    runProgress_ = std::make_unique<Win32RunProgress>(window_);
    controls_ = std::make_unique<frmUPXGUI::Controls>(frmUPXGUI::Controls{
        *lstFiles_, *txtUPXSource_, *chkSubfolders_, *chkPortable_, *chkBackups_, *optCompress_, *optTest_,
        *optDecompress_, *optList_, *cboCompression_, *cboSilence_, *rtbLog_, *cmdCompress_, cdlUPX_, messageBox_,
        programEnd_, cdlAddFiles_, doubleClickTime_, *runProgress_, packerOptions_, cdlSaveLog_, fileManager_});
    frm_ = std::make_unique<frmUPXGUI>(*controls_);
    beat_ = std::make_unique<PaintBeat>(window_, [this] { return frm_->console() != nullptr; });
    rtbLog_->followBeat(*beat_);
    lstFiles_->followBeat(*beat_);

    // Only now do messages reach the logic: every adapter exists.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::windowProc));

    // The list's frame lies above the list: the controls are made in Tab
    // order, and that z-order is what Tab, the dialog groups and the search
    // for an accessible name's label follow. Another program's drag finds
    // the frame under the pointer, not the list, so the frame takes the
    // drops let go over the list as well, and the order stays. Drops that
    // come as WM_DROPFILES instead reach the window they were let go over.
    dropTarget_ = new FileDropTarget(
        [this](const std::vector<std::u16string>& names) { frm_->lstFiles_OLEDragDrop(names); },
        [this](POINT screen) { return overList(screen); });
    for (HWND taker : {w_.lstFiles, w_.Frame1}) {
        if (RegisterDragDrop(taker, dropTarget_) == S_OK) dropTakers_.push_back(taker);
        DragAcceptFiles(taker, TRUE);
    }
    SetWindowSubclass(w_.lstFiles, &MainWindow::listProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(w_.Frame1, &MainWindow::listFrameProc, 1, reinterpret_cast<DWORD_PTR>(this));

    toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (toolTip_) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(w_.lstFiles);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, 600);
        // "..." says nothing of what it does.
        std::wstring browse(form::kBrowseName.begin(), form::kBrowseName.end());
        tool.uId = reinterpret_cast<UINT_PTR>(w_.cmdUPXSourceBrowse);
        tool.lpszText = browse.data();
        SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SetWindowSubclass(w_.rtbLog, &MainWindow::logProc, 1, reinterpret_cast<DWORD_PTR>(this));

    // What a screen reader reads of the controls whose caption says nothing:
    // the list's rows with their results, the read-only texts.
    listRows_ = {[this](std::int32_t row) { return lstFiles_->list(row); },
                 [this](std::int32_t row) { return lstFiles_->rowToolTip(row); }};
    annotate(w_.lstFiles, {std::u16string(form::kFileListName), windowText(w_.Frame1), 0, 0, &listRows_});
    annotate(w_.txtUPXSource, {windowText(w_.Frame2), {}, 0, STATE_SYSTEM_READONLY, nullptr});
    annotate(w_.cmdUPXSourceBrowse, {std::u16string(form::kBrowseName), {}, 0, 0, nullptr});
    annotate(w_.rtbLog, {std::u16string(form::kLogName), {}, 0, STATE_SYSTEM_READONLY, nullptr});
    // The label before each combo box names it for Windows' own objects;
    // Wine's name a combo box by its text.
    annotate(w_.cboCompression, {windowText(w_.Label1), {}, 0, 0, nullptr});
    annotate(w_.cboSilence, {windowText(w_.Label2), {}, 0, 0, nullptr});
    showFocusFrame(w_.lstFiles, CLR_INVALID, false);
    showFocusFrame(w_.rtbLog, kLogBackground, true);
}

void MainWindow::annotate(HWND control, AccessibleLook look) {
    try {
        auto* object = new ControlAccessible(control, std::move(look));
        answerAccessibleQueries(control, object);
        object->Release();
        annotated_.push_back(control);
    } catch (const Error&) {
        // Without the system's object to build on the control keeps what the
        // system says of it.
    }
}

MainWindow::~MainWindow() {
    if (window_ && IsWindow(window_)) {
        for (HWND taker : dropTakers_) RevokeDragDrop(taker);
        RemoveWindowSubclass(w_.lstFiles, &MainWindow::listProc, 1);
        RemoveWindowSubclass(w_.Frame1, &MainWindow::listFrameProc, 1);
        RemoveWindowSubclass(w_.rtbLog, &MainWindow::logProc, 1);
        for (HWND control : annotated_) stopAnsweringAccessibleQueries(control);
        stopFocusFrame(w_.lstFiles);
        stopFocusFrame(w_.rtbLog);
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

std::u16string MainWindow::listToolTipAt(POINT client) const {
    return lstFiles_->rowToolTip(lstFiles_->rowAt(client));
}

LRESULT CALLBACK MainWindow::listProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<MainWindow*>(data);
    switch (message) {
        case WM_MOUSEMOVE: {
            // Another row: the tip goes, to come back with that row's text.
            const std::int32_t row = self->lstFiles_->rowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (row != self->toolTipRow_ && self->toolTip_) {
                self->toolTipRow_ = row;
                SendMessageW(self->toolTip_, TTM_POP, 0, 0);
            }
            break;
        }
        case WM_DROPFILES: self->takeDroppedFiles(list, reinterpret_cast<HDROP>(wParam)); return 0;
        case WM_KEYDOWN: {
            const bool control = GetKeyState(VK_CONTROL) < 0;
            const bool others = GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0;
            if ((wParam == VK_DELETE || wParam == VK_BACK) && !control && !others) {
                self->frm_->lstFiles_RemoveSelected();
                return 0;
            }
            if (wParam == VK_APPS) {
                SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
                return 0;
            }
            if (wParam == 'A' && control && !others) {
                // Every row, as in the shell's lists; the list box has no
                // key for it.
                SendMessageW(list, LB_SETSEL, TRUE, -1);
                return 0;
            }
            break;
        }
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_KEYUP:
            // Shift+F10 and the Menu key open the context menu on the key's
            // press (not every system turns them into WM_CONTEXTMENU); the
            // key up is kept from the system as well, which would open the
            // menu a second time or the window's system menu.
            if ((wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) || wParam == VK_APPS) {
                if (message == WM_SYSKEYDOWN) SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
                return 0;
            }
            break;
        case WM_CHAR:
            // Ctrl+A's character would start the list's search for a row
            // that begins with it.
            if (wParam == 0x01) return 0;
            break;
        case WM_RBUTTONDOWN: {
            // As the shell's lists do: a right-click on a row that is not
            // selected selects it alone, so that the menu acts on it; on a
            // selected row, or below the last, the selection stays as it
            // is, and so it does with Ctrl or Shift held.
            SetFocus(list);
            const std::int32_t row = self->lstFiles_->rowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (row >= 0 && !(wParam & (MK_CONTROL | MK_SHIFT)) &&
                SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(row), 0) <= 0)
                self->lstFiles_->setListIndex(row);
            break;
        }
        case WM_CONTEXTMENU: {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const bool fromKeyboard = at.x == -1 && at.y == -1;
            if (fromKeyboard) {
                // From the keyboard: at the current row, or at the list's
                // corner when no row is in view.
                RECT row{};
                const LRESULT caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
                if (caret == LB_ERR || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(caret),
                                                    reinterpret_cast<LPARAM>(&row)) == LB_ERR)
                    row = RECT{0, 0, 0, 0};
                at = POINT{row.left, row.bottom};
                ClientToScreen(list, &at);
            }
            self->listMenu(at, fromKeyboard);
            return 0;
        }
        default: break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::listFrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
    if (message == WM_DROPFILES) {
        reinterpret_cast<MainWindow*>(data)->takeDroppedFiles(frame, reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return DefSubclassProc(frame, message, wParam, lParam);
}

bool MainWindow::overList(POINT screen) const {
    RECT list{};
    GetWindowRect(w_.lstFiles, &list);
    return PtInRect(&list, screen) != FALSE;
}

void MainWindow::takeDroppedFiles(HWND receiver, HDROP drop) {
    POINT at{};
    DragQueryPoint(drop, &at);
    ClientToScreen(receiver, &at);
    const bool taken = receiver == w_.lstFiles || overList(at);
    const std::vector<std::u16string> names = taken ? droppedNames(drop) : std::vector<std::u16string>{};
    DragFinish(drop);
    if (taken) frm_->lstFiles_OLEDragDrop(names);
}

void MainWindow::listMenu(POINT at, bool fromKeyboard) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // By form::ListMenuEntry; an empty text is a separator, and the last
    // entry is the "Packers at once" submenu.
    const bool enabled[form::kListPackers] = {
        frm_->canRemoveSelected(), frm_->canClearList(), true, true, true, frm_->canRestoreFromBackup(),
        frm_->canOpenContainingFolder(), true, true};
    for (std::size_t i = 0; i < form::kListPackers; ++i) {
        if (form::kListMenu[i].empty()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const std::u16string text(form::kListMenu[i]);
        AppendMenuW(menu, MF_STRING | (enabled[i] ? 0 : MF_GRAYED), i + 1, wide(text));
    }
    // Checked radio entries: a screen reader says which count is in force.
    // Their commands follow the menu's own, from kPackersFirstCommand.
    const std::vector<PackersMenuEntry> packers = frm_->packersMenu();
    if (HMENU submenu = CreatePopupMenu()) {
        for (std::size_t i = 0; i < packers.size(); ++i) {
            AppendMenuW(submenu, MF_STRING | MFT_RADIOCHECK | (packers[i].checked ? MF_CHECKED : 0),
                        kPackersFirstCommand + i, wide(packers[i].text));
        }
        const std::u16string text(form::kListMenu[form::kListPackers]);
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), wide(text));
    }
    // Opened from the keyboard, the menu starts with its first entry active,
    // as the shell's do: the menu's loop takes this Down key first.
    if (fromKeyboard) PostMessageW(w_.lstFiles, WM_KEYDOWN, VK_DOWN, 0);
    // The chosen entry runs after the menu has closed, so that a dialog it
    // opens is not a child of the menu's loop.
    const int chosen = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    // A menu that failed or closed at once left that Down key unread: it
    // must not move the list's current row. (A typed key has a repeat
    // count in lParam; the posted one has none.)
    MSG left{};
    if (fromKeyboard && PeekMessageW(&left, w_.lstFiles, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) &&
        left.wParam == VK_DOWN && left.lParam == 0)
        PeekMessageW(&left, w_.lstFiles, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
    DestroyMenu(menu);  // and the submenu with it
    if (chosen >= static_cast<int>(kPackersFirstCommand) &&
        chosen < static_cast<int>(kPackersFirstCommand + packers.size())) {
        frm_->lstFiles_ChoosePackers(packers[static_cast<std::size_t>(chosen) - kPackersFirstCommand].setting);
        return;
    }
    switch (chosen - 1) {
        case form::kListRemove: frm_->lstFiles_RemoveSelected(); break;
        case form::kListClear: frm_->lstFiles_Clear(); break;
        case form::kListAddFiles: frm_->lstFiles_AddFiles(); break;
        case form::kListAddFolder: frm_->lstFiles_AddFolder(); break;
        case form::kListRestore: frm_->lstFiles_RestoreFromBackup(); break;
        case form::kListPackerOptions: frm_->lstFiles_PackerOptions(); break;
        case form::kListOpenFolder: frm_->lstFiles_OpenContainingFolder(); break;
        default: break;  // dismissed
    }
}

void MainWindow::logMenu(POINT at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    DWORD from = 0, to = 0;
    SendMessageW(w_.rtbLog, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    for (std::size_t i = 0; i < form::kLogMenu.size(); ++i) {
        if (i == form::kLogClear) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const bool enabled = i != form::kLogCopy || from != to;
        const std::u16string text(form::kLogMenu[i]);
        AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), i + 1, wide(text));
    }
    // As for the list's menu: the chosen entry runs after the menu has
    // closed.
    const int chosen = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    DestroyMenu(menu);
    switch (chosen - 1) {
        case form::kLogCopy: SendMessageW(w_.rtbLog, WM_COPY, 0, 0); break;
        case form::kLogSelectAll: SendMessageW(w_.rtbLog, EM_SETSEL, 0, -1); break;
        case form::kLogClear: frm_->rtbLog_Clear(); break;
        case form::kLogSaveAs: frm_->rtbLog_SaveAs(); break;
        default: break;  // dismissed
    }
}

LRESULT CALLBACK MainWindow::logProc(HWND log, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) {
    if (message == WM_CONTEXTMENU) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (at.x == -1 && at.y == -1) {
            // From the keyboard: at the log's top-left corner.
            at = POINT{0, 0};
            ClientToScreen(log, &at);
        }
        reinterpret_cast<MainWindow*>(data)->logMenu(at);
        return 0;
    }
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
    if (message != 0 && message == TaskbarProgress::buttonCreatedMessage()) {
        runProgress_->taskbar().buttonCreated();
        return 0;
    }
    switch (message) {
        case WM_COMMAND:
            command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->hwndItem != w_.lstFiles) break;
            lstFiles_->drawItem(*item);
            return TRUE;
        }
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom != toolTip_ || header->code != TTN_GETDISPINFOW) break;
            POINT at{};
            GetCursorPos(&at);
            ScreenToClient(w_.lstFiles, &at);
            const std::u16string text = listToolTipAt(at);
            toolTipText_.assign(text.begin(), text.end());
            reinterpret_cast<NMTTDISPINFOW*>(lParam)->lpszText = toolTipText_.data();
            return 0;
        }
        case DM_GETDEFID: {
            // Return presses the focused push button, as Space does; the
            // dialog keys ask the window which button Return presses.
            HWND focus = GetFocus();
            if (focus == w_.cmdCompress || focus == w_.cmdUPXSourceBrowse)
                return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
            return 0;
        }
        case WM_GETOBJECT:
            if (const LRESULT alert = runProgress_->announcement().answer(wParam, lParam)) return alert;
            break;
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
        case WM_GETDPISCALEDSIZE: {
            // The client area at the new DPI is the drawn one, exactly: the
            // system's own guess scales the whole window and rounds.
            *reinterpret_cast<SIZE*>(lParam) = windowSizeAt(LOWORD(wParam));
            return TRUE;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another DPI, or the user changed its
            // scale: the system's suggested place keeps the window where
            // the user sees it, and its size is the one answered above
            // where the system asks.
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            fitClientArea(window_, LOWORD(wParam));
            layOutControls(window_, w_, LOWORD(wParam), fonts_);
            return 0;
        }
        case WM_TIMER:
            if (wParam == PaintBeat::kTimerId) {
                beat_->beat();
                return 0;
            }
            return DefWindowProcW(window_, message, wParam, lParam);
        case WM_DESTROY:
            if (quitOnDestroy_) PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::command(int id, int code) {
    switch (id) {
        case idCmdCompress:
            // The second click of a double click comes as a second
            // BN_CLICKED, which the logic weighs by the time of the input
            // message that made it (the mouse's or the key's), not by when
            // it is served.
            if (code == BN_CLICKED) {
                frm_->cmdCompress_Click(static_cast<std::uint32_t>(GetMessageTime()));
                beat_->catchUp();
            }
            break;
        case IDCANCEL:
            // Esc, as the dialog keys send it: Stop during a run.
            frm_->Form_EscapeKey();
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
        default: {
            // The user checked an option button: Tab now stops at it.
            HWND from = GetDlgItem(window_, id);
            if (code == BN_CLICKED && std::find(options_.begin(), options_.end(), from) != options_.end())
                tabStopOnChecked(options_);
            break;
        }
    }
}

}  // namespace morvel::win32
