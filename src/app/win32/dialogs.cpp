#include "app/win32/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

// The system's open dialog for files that exist, over the filters: the
// answer as the dialog leaves it (NUL-ended texts), or nothing when it was
// cancelled or nothing usable was chosen.
std::optional<std::vector<wchar_t>> askOpen(HWND owner, const std::vector<controls::FileFilter>& filters,
                                            const wchar_t* title, DWORD moreFlags,
                                            const std::u16string& startFolder = {}) {
    const std::u16string filter = filterText(filters);
    std::vector<wchar_t> answer(kAnswerRoom, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = wide(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = answer.data();
    ofn.nMaxFile = static_cast<DWORD>(answer.size());
    ofn.lpstrTitle = title;
    if (!startFolder.empty()) ofn.lpstrInitialDir = wide(startFolder);
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | moreFlags;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return answer;
}

}  // namespace

std::u16string Win32FileOpenDialog::showOpen(const std::vector<controls::FileFilter>& filters,
                                             const std::u16string& startFolder) {
    if (override_) return override_(filters, startFolder);
    const std::optional<std::vector<wchar_t>> answer = askOpen(owner_, filters, nullptr, 0, startFolder);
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

Win32FileSaveDialog::Win32FileSaveDialog(SaveFileFn override) : override_(std::move(override)) {}

std::u16string Win32FileSaveDialog::showSave(const std::vector<controls::FileFilter>& filters,
                                             const std::u16string& defaultName) {
    if (override_) return override_(filters, defaultName);
    const std::u16string filter = filterText(filters);
    std::vector<wchar_t> answer(kAnswerRoom, L'\0');
    std::copy_n(wide(defaultName), std::min(defaultName.size(), answer.size() - 1), answer.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = wide(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = answer.data();
    ofn.nMaxFile = static_cast<DWORD>(answer.size());
    ofn.lpstrTitle = L"Save log as";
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
