// The log's context menu through Win32 messages: what it offers, Copy and
// Select all, Clear log, and Save log as… with the real save dialog, each
// answered from inside its loop.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/form_table.h"
#include "app/log.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "window_fixture.h"
// After windows.h, which it needs.
#include <dlgs.h>

namespace morvel::testing {
namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class LogMenuTest : public WindowTest {
protected:
    HWND log() const { return window->widgets().rtbLog; }
    void addLog(const std::u16string& text) { window->logic().AddLog(text, clrWhite); }
    // Opens the log's menu as a right-click does, lets answer act in it,
    // and gives what it offered.
    std::vector<MenuEntry> openMenu(const std::function<void(HWND)>& answer) {
        std::vector<MenuEntry> offered;
        MenuDriver driver("the log's menu", [&](const std::vector<MenuEntry>& entries, HWND menu) {
            offered = entries;
            answer(menu);
        });
        POINT at{20, 20};
        ClientToScreen(log(), &at);
        SendMessageW(log(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(log()), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(driver.failure(), "");
        // A separator cannot be chosen, whatever state the system reports
        // for it (Wine reports it greyed).
        for (MenuEntry& e : offered) {
            if (e.text.empty()) e.enabled = false;
        }
        return offered;
    }
    // Every entry before the chosen one can be chosen: the log holds a
    // selection, so that Copy can.
    std::function<void(HWND)> choose(form::LogMenuEntry entry) {
        SendMessageW(log(), EM_SETSEL, 0, 1);
        return [entry](HWND menu) { MenuDriver::choose(menu, entry); };
    }
    static std::vector<MenuEntry> offered(bool copy) {
        std::vector<MenuEntry> entries;
        for (std::size_t i = 0; i < form::kLogMenu.size(); ++i) {
            if (i == form::kLogClear) entries.push_back({L"", false});
            const std::u16string text(form::kLogMenu[i]);
            entries.push_back({std::wstring(text.begin(), text.end()), i != form::kLogCopy || copy});
        }
        return entries;
    }
    std::u16string text() const { return window->controls().rtbLog.text(); }
};

// Copy only with a selection; Select all selects the whole log, and Copy
// puts the selection on the clipboard.
TEST_F(LogMenuTest, CopyAndSelectAll) {
    makeWindow();
    addLog(u"first");
    addLog(u"second");
    EXPECT_EQ(openMenu(&MenuDriver::dismiss), offered(false));
    openMenu(choose(form::kLogSelectAll));
    DWORD from = 0, to = 0;
    SendMessageW(log(), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_GE(to, static_cast<DWORD>(window->controls().rtbLog.textLength()));
    EXPECT_EQ(openMenu(&MenuDriver::dismiss), offered(true));

    ASSERT_TRUE(OpenClipboard(window->window()));
    EmptyClipboard();
    CloseClipboard();
    SendMessageW(log(), EM_SETSEL, 0, -1);
    openMenu([](HWND menu) { MenuDriver::choose(menu, form::kLogCopy); });
    ASSERT_TRUE(OpenClipboard(window->window()));
    std::wstring copied;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        copied = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    EXPECT_NE(copied.find(L"first"), std::wstring::npos) << "the clipboard holds nothing of the log";
    EXPECT_NE(copied.find(L"second"), std::wstring::npos);
}

// A right-click reaches the menu as the system delivers it: posted, and
// turned into WM_CONTEXTMENU by the rich edit control itself.
TEST_F(LogMenuTest, ARightClickOpensTheMenu) {
    makeWindow();
    addLog(u"a line");
    std::vector<MenuEntry> offered;
    {
        MenuDriver driver("the log's menu", [&](const std::vector<MenuEntry>& entries, HWND menu) {
            offered = entries;
            MenuDriver::dismiss(menu);
        });
        PostMessageW(log(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
        PostMessageW(log(), WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        win32::dispatchPending(window->window());
        EXPECT_EQ(driver.failure(), "");
    }
    ASSERT_EQ(offered.size(), form::kLogMenu.size() + 1);
    EXPECT_EQ(offered.front().text, L"Copy");
}

// Cleared, the log takes the next line at its top.
TEST_F(LogMenuTest, ClearLogEmptiesIt) {
    makeWindow();
    addLog(u"before");
    openMenu(choose(form::kLogClear));
    EXPECT_EQ(text(), u"");
    addLog(u"after");
    EXPECT_EQ(text(), u"after\n");
}

TEST_F(LogMenuTest, SaveLogAsWritesTheLog) {
    makeWindow();
    addLog(u"caf\u00e9");
    addLog(u"second");
    doubles.saveAnswer = u16(folder / "saved.txt");
    openMenu(choose(form::kLogSaveAs));
    EXPECT_EQ(doubles.saveNames, std::vector<std::u16string>{u"Morvel log.txt"});
    EXPECT_EQ(doubles.saveFilters, std::vector<std::u16string>{u"Text files (*.txt)|*.txt|All Files|*.*"});
    EXPECT_EQ(contentOf(folder / "saved.txt"), "caf\xc3\xa9\r\nsecond\r\n");
    EXPECT_TRUE(doubles.messages.empty());
}

// The real dialog offers the name and the text files first; the name
// typed is the file written.
TEST_F(LogMenuTest, SaveLogAsThroughTheRealDialog) {
    win32::DialogOverrides overrides = answeredBy(doubles);
    overrides.saveFile = {};
    window = std::make_unique<win32::MainWindow>(std::move(overrides));
    win32::installDialogPump(window->window());
    addLog(u"a line");
    std::wstring offeredName, filter;
    const std::u16string target = u16(folder / "mine.txt");
    {
        ModalDriver driver("the save dialog", [&](HWND d) {
            const int field = GetDlgItem(d, cmb13) ? cmb13 : edt1;
            if (!GetDlgItem(d, field)) {
                // A message of the dialog's own: dismissed, and the name
                // is given again.
                PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            wchar_t text[MAX_PATH] = {};
            if (offeredName.empty()) {
                GetDlgItemTextW(d, field, text, MAX_PATH);
                offeredName = text;
                if (SendDlgItemMessageW(d, cmb1, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)) != CB_ERR)
                    filter = text;
            }
            SetDlgItemTextW(d, field, win32::wide(target));
            PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
        });
        openMenu(choose(form::kLogSaveAs));
        EXPECT_EQ(driver.failure(), "");
    }
    EXPECT_EQ(offeredName, L"Morvel log.txt");
    EXPECT_EQ(filter, L"Text files (*.txt)");
    EXPECT_EQ(contentOf(folder / "mine.txt"), "a line\r\n");
    EXPECT_TRUE(doubles.messages.empty());
}

}  // namespace
}  // namespace morvel::testing
