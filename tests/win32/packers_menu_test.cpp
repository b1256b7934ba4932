// The "Packers at once" submenu of the file list through the real Win32
// menu: its entries, their radio check marks (what a screen reader reads as
// checked), and a choice that the close saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form_table.h"
#include "menu_driver.h"
#include "platform/usable_cores.h"
#include "settings/modINIHandling.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

std::wstring perCore() { return L"One per core (" + std::to_wstring(platform::usableCores()) + L")"; }

// The submenu's entries: the text, then "*" for a checked one; "?" for one
// that is not a radio entry or cannot be chosen.
std::vector<std::wstring> entriesOf(HMENU submenu) {
    std::vector<std::wstring> entries;
    for (int i = 0; i < GetMenuItemCount(submenu); ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 64;
        GetMenuItemInfoW(submenu, static_cast<UINT>(i), TRUE, &item);
        const bool radio = (item.fType & MFT_RADIOCHECK) != 0, usable = (item.fState & MFS_DISABLED) == 0;
        entries.push_back(text + std::wstring(radio && usable ? L"" : L"?") +
                          ((item.fState & MFS_CHECKED) ? L"*" : L""));
    }
    return entries;
}

class PackersMenuTest : public WindowTest {
protected:
    // Opens the list's context menu as a right-click does; the answer gets
    // the submenu's entries once the keyboard has opened it (Up to the last
    // entry, Right), and presses Down `down` times and Return, or Escape
    // twice for down < 0.
    std::vector<std::wstring> inSubmenu(int down) {
        std::vector<std::wstring> offered;
        MenuDriver driver("the file list's menu", [&](const std::vector<MenuEntry>& entries, HWND menu) {
            const std::u16string caption(form::kListMenu[form::kListPackers]);
            if (entries.empty() || entries.back().text != std::wstring(caption.begin(), caption.end())) {
                offered = {L"no \"Packers at once\" as the last entry"};
                press(menu, VK_ESCAPE);
                return;
            }
            auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
            offered = entriesOf(GetSubMenu(handle, GetMenuItemCount(handle) - 1));
            press(menu, VK_UP);
            press(menu, VK_RIGHT);
            if (down < 0) {
                press(menu, VK_ESCAPE);
                press(menu, VK_ESCAPE);
                return;
            }
            for (int i = 0; i < down; ++i) press(menu, VK_DOWN);
            press(menu, VK_RETURN);
        });
        HWND list = window->widgets().lstFiles;
        POINT at{20, 20};
        ClientToScreen(list, &at);
        SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(driver.failure(), "");
        return offered;
    }
    static void press(HWND menu, WPARAM key) {
        PostMessageW(menu, WM_KEYDOWN, key, 0);
        PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
    }
};

// 1, 2, 4, 8 and one per core, radio entries with the setting in force
// checked; a setting from the file that is none of them shows as an entry
// of its own.
TEST_F(PackersMenuTest, EntriesShowTheSettingInForce) {
    loadedWindow();
    EXPECT_EQ(inSubmenu(-1), (std::vector<std::wstring>{L"1*", L"2", L"4", L"8", perCore()}));
    window.reset();
    modINIHandling::WriteINI(u"General", u"Packers", u"3");
    loadedWindow();
    EXPECT_EQ(inSubmenu(-1), (std::vector<std::wstring>{L"1", L"2", L"3*", L"4", L"8", perCore()}));
    EXPECT_EQ(window->logic().packersSetting(), 3);
}

// The chosen entry is checked the next time and saved at close.
TEST_F(PackersMenuTest, ChoosingAnEntryIsSavedAtClose) {
    loadedWindow();
    inSubmenu(3);  // the submenu opens on its first entry: down to "8"
    EXPECT_EQ(window->logic().packersSetting(), 8);
    EXPECT_EQ(inSubmenu(-1), (std::vector<std::wstring>{L"1", L"2", L"4", L"8*", perCore()}));
    SendMessageW(window->window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(modINIHandling::ReadINI(u"General", u"Packers", u"?"), u"8");
}

}  // namespace
}  // namespace morvel::testing
