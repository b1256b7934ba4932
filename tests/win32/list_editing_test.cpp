// Editing the file list through Win32 messages: clicks that select several
// rows, Delete and Backspace, the context menu and its entries, and the real
// dialogs of Add files… and Add folder…, each answered from inside its loop.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/form_table.h"
#include "folder_tree.h"
#include "menu_driver.h"
#include "modal_driver.h"
#include "window_fixture.h"
// After the window, whose header takes the MessageBox macro away.
#include "app/batch_run.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <dlgs.h>

namespace morvel::testing {
namespace {

// Keeps the first tree view among a window's children.
BOOL CALLBACK keepTreeView(HWND child, LPARAM found) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if (lstrcmpiW(name, WC_TREEVIEWW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

HWND treeViewOf(HWND window) {
    HWND tree = nullptr;
    EnumChildWindows(window, &keepTreeView, reinterpret_cast<LPARAM>(&tree));
    return tree;
}

// The text of the selected item of the tree; empty when there is none.
std::wstring selectedInTree(HWND tree) {
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    return item ? itemText(tree, item) : std::wstring();
}

// Gives a folder another time of last change, as making or removing an
// entry in it does.
void changeTimeOf(const std::string& folder) {
    HANDLE handle = CreateFileA(folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "cannot open " << folder;
    const SYSTEMTIME then{2001, 1, 1, 1, 12, 0, 0, 0};
    FILETIME time{};
    SystemTimeToFileTime(&then, &time);
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &time)) << "cannot change the time of " << folder;
    CloseHandle(handle);
}

class ListEditingTest : public WindowTest {
protected:
    std::vector<std::u16string> rows() const {
        std::vector<std::u16string> out;
        const controls::ListBox& list = window->controls().lstFiles;
        for (std::int32_t i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
        return out;
    }
    void fill(int n) {
        std::vector<std::u16string> r;
        for (int i = 0; i < n; ++i) r.push_back(u"r" + u16(std::to_string(i)));
        window->controls().lstFiles.addItems(r);
    }
    // A click on the row, with MK_CONTROL or MK_SHIFT as the keys held.
    void click(int row, WPARAM keys = 0) {
        HWND list = window->widgets().lstFiles;
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        SendMessageW(list, WM_LBUTTONUP, keys, at);
    }
    void key(WPARAM vk) {
        SendMessageW(window->widgets().lstFiles, WM_KEYDOWN, vk, 1);
        SendMessageW(window->widgets().lstFiles, WM_KEYUP, vk, 0xC0000001);
    }
    // Opens the context menu as a right-click on the list does, lets answer
    // act in it, and gives what it offered.
    std::vector<MenuEntry> openMenu(const std::function<void(HWND)>& answer, DWORD deadlineMs = 60000) {
        std::vector<MenuEntry> offered;
        MenuDriver driver(
            "the file list's menu",
            [&](const std::vector<MenuEntry>& entries, HWND menu) {
                offered = entries;
                answer(menu);
            },
            deadlineMs);
        menuDriver = &driver;
        HWND list = window->widgets().lstFiles;
        POINT at{20, 20};
        ClientToScreen(list, &at);
        SendMessageW(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(at.x, at.y));
        menuDriver = nullptr;
        EXPECT_EQ(driver.failure(), "");
        // A separator can never be chosen, whatever state it reports.
        for (MenuEntry& e : offered) {
            if (e.text.empty()) e.enabled = true;
        }
        return offered;
    }
    // The keys skip separators: the entry's place among the others.
    static std::function<void(HWND)> choose(form::ListMenuEntry entry) {
        int place = 0;
        for (int i = 0; i < entry; ++i) place += form::kListMenu[static_cast<std::size_t>(i)].empty() ? 0 : 1;
        return [place](HWND menu) { MenuDriver::choose(menu, place); };
    }
    // By form::ListMenuEntry up to the packers submenu, separators as
    // enabled; then the submenu.
    static std::vector<MenuEntry> offered(std::vector<bool> enabled) {
        std::vector<MenuEntry> entries;
        for (std::size_t i = 0; i < form::kListPackers; ++i) {
            const std::u16string text(form::kListMenu[i]);
            entries.push_back({std::wstring(text.begin(), text.end()), enabled[i]});
        }
        const std::u16string packers(form::kListMenu[form::kListPackers]);
        entries.push_back({std::wstring(packers.begin(), packers.end()), true});
        return entries;
    }

    MenuDriver* menuDriver = nullptr;  // of the openMenu() in progress
};

TEST_F(ListEditingTest, ClicksSelectSeveralRowsAndKeysRemoveThem) {
    makeWindow();
    fill(7);
    click(1);
    click(3, MK_CONTROL);
    EXPECT_EQ(window->controls().lstFiles.selectedRows(), (std::vector<std::int32_t>{1, 3}));
    click(5, MK_CONTROL);
    key(VK_DELETE);
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u"r0", u"r2", u"r4", u"r6"}));
    click(0);
    click(1, MK_CONTROL);
    key(VK_BACK);
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u"r4", u"r6"}));
    // Nothing selected: the caret's row goes, the current one (the list's
    // caret stays where it was when the selection goes).
    window->controls().lstFiles.setListIndex(-1);
    key(VK_DELETE);
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u"r6"})) << "nothing selected";
    EXPECT_TRUE(doubles.messages.empty());
}

// Remove, Clear list and Restore from backup are offered only when there
// is something to act on, Open containing folder with a current row; each
// entry reaches the logic, and the add dialogs open where the one before
// was used.
TEST_F(ListEditingTest, ContextMenuOffersItsEntriesAndTheyReachTheLogic) {
    makeWindow();
    EXPECT_EQ(openMenu(&MenuDriver::dismiss), offered({false, false, true, true, true, false, false, true, true}));
    fill(4);
    // Nothing selected: Remove, Restore and Open containing folder take the
    // caret's row, as Delete does.
    EXPECT_EQ(openMenu(&MenuDriver::dismiss), offered({true, true, true, true, true, true, true, true, true}));
    click(1);
    click(2, MK_CONTROL);
    EXPECT_EQ(openMenu(choose(form::kListRemove)), offered({true, true, true, true, true, true, true, true, true}));
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u"r0", u"r3"}));

    folder.file("a.bin");
    click(0);
    doubles.addAnswer = {u16(folder / "a.bin"), u16(folder / "gone")};
    openMenu(choose(form::kListAddFiles));
    EXPECT_EQ(rows(), (std::vector<std::u16string>{u"r0", u"r3", u16(folder / "a.bin")}));
    EXPECT_EQ(doubles.openFilters,
              std::vector<std::u16string>{u"Programs and libraries (*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl)|"
                                          u"*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl|All Files|*.*"});
    click(0);
    doubles.folderAnswer = u16(folder.root());
    openMenu(choose(form::kListAddFolder));
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(rows().back(), u16(folder / "a.bin"));
    EXPECT_EQ(doubles.addFolders, (std::vector<std::u16string>{u"", u16(folder.root())}));
    click(3);
    openMenu(choose(form::kListOpenFolder));
    EXPECT_EQ(doubles.shownInFolder, std::vector<std::u16string>{u16(folder / "a.bin")});
    click(0);
    openMenu(choose(form::kListClear));
    EXPECT_TRUE(rows().empty());
}

// The menu's deadline is the menu's own: the chosen entry runs once the
// menu has closed, still inside the right-click's call, and may keep its
// dialog up longer than that.
TEST_F(ListEditingTest, AMenuEntryMayOutlastTheMenusDeadline) {
    bool ran = false;
    bool settled = false;  // the driver finished or failed while the dialog was up
    win32::DialogOverrides overrides = answeredBy(doubles);
    overrides.openFiles = [&](const std::vector<controls::FileFilter>&, const std::u16string&) {
        ran = true;
        // The dialog stays up past the menu's deadline: its loop runs until
        // the menu's driver is done or has failed at its deadline.
        if (!menuDriver) return std::vector<std::u16string>{};
        menuDriver->passDeadline();
        const ULONGLONG hangGuard = GetTickCount64() + 60000;
        while (!(settled = menuDriver->done() || !menuDriver->failure().empty()) && GetTickCount64() < hangGuard) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            win32::dispatchPending(nullptr);
        }
        return std::vector<std::u16string>{};
    };
    window = std::make_unique<win32::MainWindow>(std::move(overrides));
    win32::installDialogPump(window->window());
    openMenu(choose(form::kListAddFiles));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(settled) << "the menu's driver neither finished nor failed within 60 s of the dialog";
}

// The real dialogs: several files at once in the file dialog, and a folder
// from the shell's folder browser, walked as a dropped folder.
TEST_F(ListEditingTest, AddFilesAndFolderThroughTheRealDialogs) {
    win32::DialogOverrides overrides;
    overrides.messageBox = [this](const std::u16string& text, const std::u16string& title, std::uint32_t style) {
        doubles.messages.push_back({text, title, style});
    };
    overrides.endProgram = [] {};
    window = std::make_unique<win32::MainWindow>(std::move(overrides));
    win32::installDialogPump(window->window());
    folder.file("a.bin");
    folder.file("b.bin");
    fill(1);
    click(0);

    // The dialog may start in the folder another test's dialog used last
    // (the system remembers it per program), and it fills its folder view
    // only after it shows. So each answer first waits for the view, goes
    // to the test's folder as a user does by typing it, and picks the names
    // only once the dialog shows that folder; the driver asks again every
    // 250 ms while the dialog is up.
    const std::u16string root = u16(folder.root());
    auto sameFolder = [](std::wstring a, std::wstring b) {
        while (!a.empty() && a.back() == L'\\') a.pop_back();
        while (!b.empty() && b.back() == L'\\') b.pop_back();
        return lstrcmpiW(a.c_str(), b.c_str()) == 0;
    };
    std::wstring filter;
    {
        ModalDriver driver("the dialog of Add files", [&](HWND d) {
            if (!GetDlgItem(d, cmb13) && !GetDlgItem(d, edt1)) {
                // A message of the dialog's own (a name it cannot find):
                // dismissed, and the names are given again.
                PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            if (!FindWindowExW(d, nullptr, L"SHELLDLL_DefView", nullptr)) return;
            wchar_t first[256] = {};
            if (SendDlgItemMessageW(d, cmb1, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first)) != CB_ERR) filter = first;
            wchar_t shown[MAX_PATH] = {};
            SendMessageW(d, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(shown));
            const bool there = sameFolder(shown, win32::wide(root));
            // Typed into the name field, as the user would.
            const int field = GetDlgItem(d, cmb13) ? cmb13 : edt1;
            SetDlgItemTextW(d, field, there ? L"\"b.bin\" \"a.bin\"" : win32::wide(root));
            PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
        });
        openMenu(choose(form::kListAddFiles));
        EXPECT_EQ(driver.failure(), "");
    }
    EXPECT_EQ(filter, L"Programs and libraries (*.exe;*.dll;*.ocx;*.sys;*.scr;*.cpl)");
    std::vector<std::u16string> added = rows();
    ASSERT_FALSE(added.empty());
    added.erase(added.begin());
    std::sort(added.begin(), added.end());  // the dialog may give them in its own order
    EXPECT_EQ(added, (std::vector<std::u16string>{u16(folder / "a.bin"), u16(folder / "b.bin")}));

    window->controls().lstFiles.clear();
    fill(1);
    click(0);
    folder.folder("picked");
    folder.file("picked\\a.bin");
    folder.file("picked\\b.bin");
    {
        // The user opens the browser's tree down to the folder and selects
        // it. The tree keeps what it read of each folder; here the parent
        // changes after the tree read it, as a shared folder does while
        // other programs work in it, and the folder is found all the same.
        const std::wstring picked = win32::wide(u16(folder / "picked"));
        const std::vector<std::wstring> names = shellNamesTo(picked);
        ASSERT_FALSE(names.empty()) << "the shell does not know " << ascii(u16(folder / "picked"));
        bool parentChanged = false;
        ModalDriver driver("the folder browser", [&](HWND d) {
            HWND tree = treeViewOf(d);
            if (!tree) return;
            const HTREEITEM item = openTreeTo(tree, names);
            if (!item) return;
            if (!parentChanged) {
                changeTimeOf(folder.root());
                parentChanged = true;
            }
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            if (selectedInTree(tree) != names.back()) return;
            PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDOK)));
        });
        openMenu(choose(form::kListAddFolder));
        EXPECT_EQ(driver.failure(), "");
        EXPECT_TRUE(parentChanged) << "the browser's tree never showed " << ascii(u16(folder / "picked"));
    }
    added = rows();
    ASSERT_FALSE(added.empty());
    added.erase(added.begin());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<std::u16string>{u16(folder / "picked\\a.bin"), u16(folder / "picked\\b.bin")}));
    EXPECT_TRUE(doubles.messages.empty());
}

// Restore from backup puts the selected file back; Packer options… opens
// the dialog with the options in use, its note under its title, and OK
// takes the line while Cancel keeps what was there.
TEST_F(ListEditingTest, RestoreAndPackerOptionsThroughTheMenu) {
    makeWindow();
    folder.file("a.exe", "packed");
    folder.file("a.exe.bak", "original");
    window->controls().lstFiles.addItems({u16(folder / "a.exe")});
    click(0);
    openMenu(choose(form::kListRestore));
    std::ifstream in(folder / "a.exe", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "original");
    const std::u16string log = window->controls().rtbLog.text();
    EXPECT_NE(log.find(u"Restored " + u16(folder / "a.exe") + u" from " + u16(folder / "a.exe.bak")),
              std::u16string::npos);

    window->logic().run().setExtraOptions(u"--lzma");
    std::u16string title, note, opened;
    const auto answer = [&](const wchar_t* typed, int button) {
        return [&, typed, button](HWND d) {
            title = win32::windowText(d);
            note = win32::windowText(GetDlgItem(d, win32::Win32PackerOptionsDialog::kNoteId));
            HWND line = GetDlgItem(d, win32::Win32PackerOptionsDialog::kLineId);
            opened = win32::windowText(line);
            EXPECT_EQ(GetFocus(), line) << "the line has the focus";
            SetWindowTextW(line, typed);
            PostMessageW(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, button)));
        };
    };
    {
        ModalDriver driver("the dialog of Packer options", answer(L"--force \"a b\"", IDOK));
        openMenu(choose(form::kListPackerOptions));
        EXPECT_EQ(driver.failure(), "");
    }
    EXPECT_EQ(title, u"Packer options");
    EXPECT_EQ(note, std::u16string(form::kPackerOptionsNote));
    EXPECT_EQ(opened, u"--lzma");
    EXPECT_EQ(window->logic().run().extraOptions(), u"--force \"a b\"");
    {
        ModalDriver driver("the dialog of Packer options", answer(L"-x", IDCANCEL));
        openMenu(choose(form::kListPackerOptions));
        EXPECT_EQ(driver.failure(), "");
    }
    EXPECT_EQ(opened, u"--force \"a b\"");
    EXPECT_EQ(window->logic().run().extraOptions(), u"--force \"a b\"");
}

// Posted to the list as the system posts input, and handled by the
// window's own pump (IsDialogMessage, TranslateMessage), with the keys
// held that the thread's key state then says.
class ListHabitsTest : public ListEditingTest {
protected:
    void post(UINT message, WPARAM wParam, LPARAM lParam) {
        PostMessageW(window->widgets().lstFiles, message, wParam, lParam);
    }
    void pump() { win32::dispatchPending(window->window()); }
    // Ctrl+A: down, the character TranslateMessage makes of it, up.
    void pressCtrlA() {
        BYTE before[256] = {}, held[256] = {};
        GetKeyboardState(before);
        held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        SetKeyboardState(held);
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW('A', MAPVK_VK_TO_VSC)) << 16;
        post(WM_KEYDOWN, 'A', scan | 1);
        pump();
        post(WM_KEYUP, 'A', scan | 0xC0000001);
        pump();
        SetKeyboardState(before);
    }
    // A right-click at a point of the list, with the menu it opens
    // answered from inside its loop.
    void rightClick(POINT at, WPARAM keys, const std::function<void(HWND)>& answer) {
        MenuDriver driver("the file list's menu", [&](const std::vector<MenuEntry>&, HWND menu) { answer(menu); });
        post(WM_RBUTTONDOWN, MK_RBUTTON | keys, MAKELPARAM(at.x, at.y));
        post(WM_RBUTTONUP, keys, MAKELPARAM(at.x, at.y));
        pump();
        EXPECT_EQ(driver.failure(), "");
    }
    POINT rowCentre(int row) const {
        RECT r{};
        HWND list = window->widgets().lstFiles;
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

// Ctrl+A selects every row and keeps the current one; the key does not
// also search the list for its character.
TEST_F(ListHabitsTest, CtrlASelectsEveryRow) {
    makeWindow();
    fill(5);
    click(3);
    pressCtrlA();
    EXPECT_EQ(window->controls().lstFiles.selectedRows(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(window->controls().lstFiles.listIndex(), 3);
    EXPECT_TRUE(doubles.messages.empty());
}

// A right-click on a row that is not selected selects it alone; on a
// selected row, below the last, or with Ctrl or Shift held, the selection
// stays. Remove in the menu it opens then takes out what is selected.
TEST_F(ListHabitsTest, RightClickSelectsTheRowUnderItUnlessSelected) {
    struct Case {
        const char* what;
        int target;  // -1: below the last row
        WPARAM keys;
        std::vector<std::u16string> left;
    };
    const Case cases[] = {
        {"a row not selected", 2, 0, {u"r0", u"r1", u"r3", u"r4"}},
        {"a selected row", 3, 0, {u"r0", u"r2", u"r4"}},
        {"below the last row", -1, 0, {u"r0", u"r2", u"r4"}},
        {"a row not selected, with Ctrl", 2, MK_CONTROL, {u"r0", u"r2", u"r4"}},
        {"a row not selected, with Shift", 2, MK_SHIFT, {u"r0", u"r2", u"r4"}},
    };
    makeWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->controls().lstFiles.clear();
        fill(5);
        click(1);
        click(3, MK_CONTROL);
        POINT at = rowCentre(c.target < 0 ? 4 : c.target);
        if (c.target < 0) at.y += 3 * (at.y - rowCentre(3).y);
        ASSERT_EQ(c.target < 0, HIWORD(SendMessageW(window->widgets().lstFiles, LB_ITEMFROMPOINT, 0,
                                                    MAKELPARAM(at.x, at.y))) != 0);
        rightClick(at, c.keys, choose(form::kListRemove));
        EXPECT_EQ(rows(), c.left);
    }
}

}  // namespace
}  // namespace morvel::testing
