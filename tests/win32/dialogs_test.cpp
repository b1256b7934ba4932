// The real dialogs of the Win32 window, answered from inside their own
// message loop: the message box and the file-open dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/dialogs.h"
// After windows.h, which it needs.
#include <commdlg.h>
#include <dlgs.h>
#include "modal_driver.h"
#include "scratch_folder.h"

namespace morvel::testing {
namespace {

std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// What a message box shows: its title, its texts, its buttons, its icon.
struct Shown {
    std::wstring title;
    std::vector<std::wstring> texts;
    std::vector<std::wstring> buttons;
    HICON icon = nullptr;
};

BOOL CALLBACK collect(HWND child, LPARAM into) {
    Shown& shown = *reinterpret_cast<Shown*>(into);
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (_wcsicmp(name, L"Button") == 0) shown.buttons.push_back(textOf(child));
    if (_wcsicmp(name, L"Static") == 0) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            shown.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        else if (GetWindowTextLengthW(child) > 0)
            shown.texts.push_back(textOf(child));
    }
    return TRUE;
}

// The text, the title, the stop icon for style 0x10 and one OK button; the
// call returns once the box is closed.
TEST(RealDialogs, MessageBoxShowsItsTextTitleIconAndOneButton) {
    win32::Win32MessageBox box({});
    Shown shown;
    ModalDriver driver("the message box", [&shown](HWND dialog) {
        shown = Shown{};
        shown.title = textOf(dialog);
        EnumChildWindows(dialog, &collect, reinterpret_cast<LPARAM>(&shown));
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    box.show(u"Cannot find the uxp.exe - cannot continue with compression.", u"Error!", 0x10);
    ASSERT_EQ(driver.failure(), "");
    EXPECT_EQ(shown.title, L"Error!");
    EXPECT_EQ(shown.texts, std::vector<std::wstring>{L"Cannot find the uxp.exe - cannot continue with compression."});
    EXPECT_EQ(shown.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(shown.icon, LoadIconW(nullptr, IDI_HAND));
}

// Both filters are offered, the packer's shown first; the dialog opens in
// the folder it is given, each time anew; a chosen name comes back as the
// full path, a cancel as nothing.
TEST(RealDialogs, FileDialogGivesTheChosenPathOrNothing) {
    ScratchFolder folder;
    folder.file("upx.exe", "MZ");
    folder.folder("other");
    const std::string path = folder / "upx.exe";
    struct DialogCase {
        const char* name;
        bool choose;
        std::string startFolder;
    };
    // The other folder first: the dialog would otherwise start where the
    // last one ended.
    const DialogCase cases[] = {{"cancelled", false, folder / "other"}, {"chosen", true, folder.root()}};
    for (const DialogCase& c : cases) {
        const bool choose = c.choose;
        SCOPED_TRACE(c.name);
        win32::Win32FileOpenDialog dialog({});
        std::vector<std::wstring> filters;
        std::wstring shownFirst;
        std::wstring startedIn;
        std::wstring title;
        ModalDriver driver("the file dialog", [&](HWND d) {
            title = textOf(d);
            if (startedIn.empty()) {
                wchar_t shown[MAX_PATH] = {};
                SendMessageW(d, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown));
                startedIn = shown;
            }
            filters.clear();
            const LRESULT count = SendDlgItemMessageW(d, cmb1, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                wchar_t text[256] = {};
                if (SendDlgItemMessageW(d, cmb1, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text)) != CB_ERR)
                    filters.push_back(text);
            }
            wchar_t current[256] = {};
            const LRESULT at = SendDlgItemMessageW(d, cmb1, CB_GETCURSEL, 0, 0);
            if (at != CB_ERR) SendDlgItemMessageW(d, cmb1, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(current));
            shownFirst = current;
            if (!choose) {
                PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            // Typed into the name field, as the user would.
            const std::wstring typed(path.begin(), path.end());
            SetDlgItemTextW(d, GetDlgItem(d, cmb13) ? cmb13 : edt1, typed.c_str());
            PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
        });
        const std::u16string got =
            dialog.showOpen({{u"All UPX Executables", u"upx.exe"}, {u"All Files", u"*.*"}}, u16(c.startFolder));
        ASSERT_EQ(driver.failure(), "");
        std::wstring expected(c.startFolder.begin(), c.startFolder.end());
        while (!startedIn.empty() && startedIn.back() == L'\\') startedIn.pop_back();
        EXPECT_EQ(lstrcmpiW(startedIn.c_str(), expected.c_str()), 0)
            << "started in " << std::string(startedIn.begin(), startedIn.end());
        EXPECT_EQ(filters, (std::vector<std::wstring>{L"All UPX Executables", L"All Files"}));
        EXPECT_EQ(shownFirst, L"All UPX Executables");
        EXPECT_EQ(title, L"Choose the packer");
        EXPECT_EQ(got, choose ? u16(path) : std::u16string());
    }
}

}  // namespace
}  // namespace morvel::testing
