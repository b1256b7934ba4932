#include "app/win32/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/form_table.h"
#include "platform/program_end.h"

namespace morvel::win32 {

Win32MessageBox::Win32MessageBox(MessageBoxFn override) : override_(std::move(override)) {}

void Win32MessageBox::show(const std::u16string& text, const std::u16string& title, std::uint32_t style) {
    if (override_) {
        override_(text, title, style);
        return;
    }
    MessageBoxW(owner_, wide(text), wide(title), style);
}

Win32FileOpenDialog::Win32FileOpenDialog(OpenFileFn override) : override_(std::move(override)) {}

namespace {

// Pairs of NUL-ended texts, the list ended by one more NUL.
std::u16string filterText(const std::vector<controls::FileFilter>& filters) {
    std::u16string text;
    for (const controls::FileFilter& f : filters) {
        text += f.description;
        text += u'\0';
        text += f.pattern;
        text += u'\0';
    }
    text += u'\0';
    return text;
}

// Room for a long path, or for many names at once; the dialog reports a
// longer answer as a failure.
constexpr std::size_t kAnswerRoom = 1 << 16;

// What the open and the save dialog share: the owner, the filters (first
// one chosen), the room for the answer and the title. filter and answer
// must outlive the dialog.
OPENFILENAMEW fileDialogFields(HWND owner, const std::u16string& filter, std::vector<wchar_t>& answer,
                               const wchar_t* title) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = wide(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = answer.data();
    ofn.nMaxFile = static_cast<DWORD>(answer.size());
    ofn.lpstrTitle = title;
    return ofn;
}

// The system's open dialog for files that exist, over the filters: the
// answer as the dialog leaves it (NUL-ended texts), or nothing when it was
// cancelled or nothing usable was chosen.
std::optional<std::vector<wchar_t>> askOpen(HWND owner, const std::vector<controls::FileFilter>& filters,
                                            const wchar_t* title, DWORD moreFlags,
                                            const std::u16string& startFolder = {}) {
    const std::u16string filter = filterText(filters);
    std::vector<wchar_t> answer(kAnswerRoom, L'\0');
    OPENFILENAMEW ofn = fileDialogFields(owner, filter, answer, title);
    if (!startFolder.empty()) ofn.lpstrInitialDir = wide(startFolder);
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | moreFlags;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return answer;
}

}  // namespace

std::u16string Win32FileOpenDialog::showOpen(const std::vector<controls::FileFilter>& filters,
                                             const std::u16string& startFolder) {
    if (override_) return override_(filters, startFolder);
    const std::u16string title(form::kBrowseDialogTitle);
    const std::optional<std::vector<wchar_t>> answer = askOpen(owner_, filters, wide(title), 0, startFolder);
    if (!answer) return {};
    return fromWide(answer->data(), wcslen(answer->data()));
}

Win32AddFilesDialog::Win32AddFilesDialog(OpenFilesFn openFiles, ChooseFolderFn chooseFolder)
    : openFiles_(std::move(openFiles)), chooseFolder_(std::move(chooseFolder)) {}

std::vector<std::u16string> Win32AddFilesDialog::chooseFiles(const std::vector<controls::FileFilter>& filters,
                                                              const std::u16string& startFolder) {
    if (openFiles_) return openFiles_(filters, startFolder);
    const std::optional<std::vector<wchar_t>> answer =
        askOpen(owner_, filters, L"Add files", OFN_ALLOWMULTISELECT, startFolder);
    if (!answer) return {};
    // One file: its full path. Several: the folder, then each name, every
    // text NUL-ended and one more NUL at the end.
    std::vector<std::u16string> texts;
    for (const wchar_t* at = answer->data(); *at; at += wcslen(at) + 1) texts.push_back(fromWide(at, wcslen(at)));
    if (texts.size() <= 1) return texts;
    std::u16string folder = texts.front();
    if (!folder.ends_with(u'\\')) folder += u'\\';
    std::vector<std::u16string> files;
    for (std::size_t i = 1; i < texts.size(); ++i) files.push_back(folder + texts[i]);
    return files;
}

namespace {

// Selects the start folder (lParam) as the browser opens.
int CALLBACK startInFolder(HWND browser, UINT message, LPARAM, LPARAM folder) {
    if (message == BFFM_INITIALIZED && folder) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}

}  // namespace

std::u16string Win32AddFilesDialog::chooseFolder(const std::u16string& startFolder) {
    if (chooseFolder_) return chooseFolder_(startFolder);
    BROWSEINFOW info{};
    info.hwndOwner = owner_;
    info.lpszTitle = L"Add folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (!startFolder.empty()) {
        info.lpfn = &startInFolder;
        info.lParam = reinterpret_cast<LPARAM>(wide(startFolder));
    }
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return {};
    wchar_t path[MAX_PATH] = {};
    const bool named = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    return named ? fromWide(path, wcslen(path)) : std::u16string();
}

namespace {

// A dialog template in memory: the header, then each control, every piece
// on the alignment the system reads it at.
class DialogTemplate {
public:
    DialogTemplate(const std::u16string& title, short width, short height) {
        DLGTEMPLATE head{};
        head.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        head.cx = width;
        head.cy = height;
        add(&head, sizeof head);
        word(0);  // no menu
        word(0);  // the dialog class
        text(title);
        word(8);
        text(u"MS Shell Dlg");
    }
    // cls: the system class's atom (0x80 button, 0x81 edit, 0x82 static).
    void control(WORD cls, int id, DWORD style, short x, short y, short cx, short cy, const std::u16string& caption) {
        align();
        DLGITEMTEMPLATE item{};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = static_cast<WORD>(id);
        add(&item, sizeof item);
        word(0xFFFF);
        word(cls);
        text(caption);
        word(0);  // no creation data
        auto* head = reinterpret_cast<DLGTEMPLATE*>(bytes_.data());
        ++head->cdit;
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void add(const void* data, std::size_t size) {
        const auto* at = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), at, at + size);
    }
    void word(WORD w) { add(&w, sizeof w); }
    void text(const std::u16string& t) { add(t.c_str(), (t.size() + 1) * sizeof(char16_t)); }
    void align() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    }
    // The heap gives its start the DWORD alignment a template needs.
    std::vector<unsigned char> bytes_;
};

struct OptionsDialogState {
    std::u16string options;
};

INT_PTR CALLBACK optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const auto* state = reinterpret_cast<const OptionsDialogState*>(lParam);
            HWND line = GetDlgItem(dialog, Win32PackerOptionsDialog::kLineId);
            SetWindowTextW(line, wide(state->options));
            SendMessageW(line, EM_SETSEL, 0, -1);
            SetFocus(line);
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                auto* state = reinterpret_cast<OptionsDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
                state->options = windowText(GetDlgItem(dialog, Win32PackerOptionsDialog::kLineId));
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

std::optional<std::u16string> Win32PackerOptionsDialog::editOptions(const std::u16string& options) {
    // Dialog units: the note over two lines, the line, the buttons at the
    // right below it.
    DialogTemplate dialog(std::u16string(form::kPackerOptionsTitle), 280, 78);
    dialog.control(0x82, kNoteId, SS_LEFT | SS_NOPREFIX, 7, 7, 266, 26, std::u16string(form::kPackerOptionsNote));
    dialog.control(0x81, kLineId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 36, 266, 14, u"");
    dialog.control(0x80, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 169, 57, 50, 14, u"OK");
    dialog.control(0x80, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 223, 57, 50, 14, u"Cancel");
    OptionsDialogState state{options};
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner_,
                                                   &optionsDialogProc, reinterpret_cast<LPARAM>(&state));
    if (result != IDOK) return std::nullopt;
    return state.options;
}

Win32FileSaveDialog::Win32FileSaveDialog(SaveFileFn override) : override_(std::move(override)) {}

std::u16string Win32FileSaveDialog::showSave(const std::vector<controls::FileFilter>& filters,
                                             const std::u16string& defaultName) {
    if (override_) return override_(filters, defaultName);
    const std::u16string filter = filterText(filters);
    std::vector<wchar_t> answer(kAnswerRoom, L'\0');
    std::copy_n(wide(defaultName), std::min(defaultName.size(), answer.size() - 1), answer.begin());
    OPENFILENAMEW ofn = fileDialogFields(owner_, filter, answer, L"Save log as");
    ofn.lpstrDefExt = L"txt";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&ofn)) return {};
    return fromWide(answer.data(), wcslen(answer.data()));
}

Win32ProgramEnd::Win32ProgramEnd(EndProgramFn override) : override_(std::move(override)) {}

void Win32ProgramEnd::endNow() {
    if (override_) {
        override_();
        return;
    }
    platform::endProgramNow(0);
}

}  // namespace morvel::win32
