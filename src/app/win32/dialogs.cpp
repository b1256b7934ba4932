#include "app/win32/dialogs.h"

#include <commdlg.h>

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

std::u16string Win32FileOpenDialog::showOpen(const std::u16string& filterDescription,
                                             const std::u16string& filterPattern) {
    if (override_) return override_(filterDescription, filterPattern);
    // Pairs of NUL-ended texts, the list ended by one more NUL.
    std::u16string filter = filterDescription;
    filter += u'\0';
    filter += filterPattern;
    filter += u'\0';
    filter += u'\0';
    // Room for a long path; the dialog reports a longer one as a failure.
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner_;
    ofn.lpstrFilter = wide(filter);
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn)) return {};  // cancelled, or nothing usable chosen
    return fromWide(file.data(), wcslen(file.data()));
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
