// The window as a screen reader meets it: names, descriptions, roles and
// states read through oleacc (AccessibleObjectFromWindow, as a screen
// reader asks), the rows' results after a run, the events a run raises
// (heard by a win event hook out of context, as a screen reader hears
// them), and the keyboard's ways to the list's menu, the option buttons and
// the Compress button, posted as the system posts input.
#include <gtest/gtest.h>
#include <oleacc.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/form_table.h"
#include "app/win32/focus_frame.h"
#include "app/win32/rich_text_box.h"
#include "app/win32/run_announcement.h"
#include "menu_driver.h"
#include "platform/codepage.h"
#include "window_fixture.h"
// After windows.h, which it needs.
#include <commctrl.h>

namespace morvel::testing {
namespace {

std::string packerPath() {
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(FAKEUPX_PATH, MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string(FAKEUPX_PATH);
}

VARIANT childId(LONG id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::u16string taken(BSTR text) {
    std::u16string out = text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text)) : u"";
    SysFreeString(text);
    return out;
}

// A control's object as a screen reader gets it, with the answers it reads.
class Reader {
public:
    explicit Reader(HWND window, LONG object = OBJID_CLIENT) {
        AccessibleObjectFromWindow(window, static_cast<DWORD>(object), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&object_));
    }
    Reader(IAccessible* object) : object_(object) {}
    ~Reader() {
        if (object_) object_->Release();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    explicit operator bool() const { return object_ != nullptr; }
    IAccessible* operator->() const { return object_; }

    std::u16string name(LONG child = CHILDID_SELF) const {
        BSTR text = nullptr;
        object_->get_accName(childId(child), &text);
        return taken(text);
    }
    std::u16string description(LONG child = CHILDID_SELF) const {
        BSTR text = nullptr;
        object_->get_accDescription(childId(child), &text);
        return taken(text);
    }
    LONG role(LONG child = CHILDID_SELF) const { return number([&](VARIANT* v) { object_->get_accRole(childId(child), v); }); }
    LONG state(LONG child = CHILDID_SELF) const {
        return number([&](VARIANT* v) { object_->get_accState(childId(child), v); });
    }
    LONG children() const {
        LONG count = -1;
        object_->get_accChildCount(&count);
        return count;
    }

private:
    static LONG number(const std::function<void(VARIANT*)>& ask) {
        VARIANT v;
        VariantInit(&v);
        ask(&v);
        const LONG n = v.vt == VT_I4 ? v.lVal : -1;
        VariantClear(&v);
        return n;
    }
    IAccessible* object_ = nullptr;
};

// The win events of this process while it is alive, heard out of context:
// delivered while the thread takes its messages, as a screen reader in
// another process would get them.
class EventRecorder {
public:
    struct Event {
        DWORD event;
        HWND window;
        LONG object, child;
        std::u16string name;  // of the event's object, asked for at once
    };
    EventRecorder(DWORD first, DWORD last) {
        current_ = this;
        hook_ = SetWinEventHook(first, last, nullptr, &EventRecorder::heard, GetCurrentProcessId(), 0,
                                WINEVENT_OUTOFCONTEXT);
        markerHook_ = SetWinEventHook(kMarker, kMarker, nullptr, &EventRecorder::heard, GetCurrentProcessId(), 0,
                                      WINEVENT_OUTOFCONTEXT);
    }
    ~EventRecorder() {
        if (hook_) UnhookWinEvent(hook_);
        if (markerHook_) UnhookWinEvent(markerHook_);
        current_ = nullptr;
    }
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;
    bool hooked() const { return hook_ && markerHook_; }

    // Takes the thread's messages until every event raised before has
    // come: a marker event of its own, raised now, comes after them. False
    // past the deadline.
    bool catchUp(HWND pump) {
        const LONG marker = ++markers_;
        NotifyWinEvent(kMarker, pump, marker, CHILDID_SELF);
        const ULONGLONG deadline = GetTickCount64() + 10000;
        while (seenMarker_ != marker) {
            if (GetTickCount64() > deadline) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            win32::dispatchPending(pump);
        }
        return true;
    }
    std::vector<Event> events;
    bool askNames = false;

private:
    static constexpr DWORD kMarker = EVENT_AIA_START + 0x42;
    static void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
        if (!current_) return;
        if (event == kMarker) {
            current_->seenMarker_ = object;
            return;
        }
        Event e{event, window, object, child, {}};
        if (current_->askNames) {
            IAccessible* source = nullptr;
            VARIANT which;
            VariantInit(&which);
            if (AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &source,
                                          &which) == S_OK &&
                source) {
                Reader reader(source);
                e.name = reader.name(which.vt == VT_I4 ? which.lVal : CHILDID_SELF);
            }
        }
        current_->events.push_back(e);
    }
    static inline EventRecorder* current_ = nullptr;
    HWINEVENTHOOK hook_ = nullptr, markerHook_ = nullptr;
    LONG markers_ = 0, seenMarker_ = 0;
};

BOOL CALLBACK keepToolTip(HWND window, LPARAM found) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (lstrcmpiW(name, TOOLTIPS_CLASSW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The tool tip control the window owns.
HWND toolTipOf(HWND owner) {
    HWND tip = nullptr;
    EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), &keepToolTip, reinterpret_cast<LPARAM>(&tip));
    return tip && GetWindow(tip, GW_OWNER) == owner ? tip : nullptr;
}

class AccessibilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        CoInitialize(nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        CoUninitialize();
    }
    win32::MainWindow& windowWithTwoRows() {
        win32::MainWindow& w = loadedWindow();
        folder.file("a.exe", std::string(30000, 'a'));
        folder.file("b.exe", std::string(30000, 'b'));
        w.controls().txtUPXSource.setText(platform::fromAnsi(packerPath()));
        w.controls().lstFiles.addItems({platform::fromAnsi(folder / "a.exe"), platform::fromAnsi(folder / "b.exe")});
        return w;
    }
    // Posted as the system posts input, to the control with the focus, with
    // the keys held that the thread's key state then says, and handled by
    // the window's own pump (IsDialogMessage, TranslateMessage).
    void press(WPARAM key, bool shift = false, bool system = false) {
        BYTE before[256] = {}, held[256] = {};
        GetKeyboardState(before);
        if (shift) held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
        SetKeyboardState(held);
        HWND target = GetFocus();
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, scan | 1);
        PostMessageW(target, system ? WM_SYSKEYUP : WM_KEYUP, key, scan | 0xC0000001);
        win32::dispatchPending(window->window());
        SetKeyboardState(before);
    }
    // Gives the control the keyboard focus, as a click or Tab would.
    void focus(HWND control) {
        SetActiveWindow(window->window());
        SetFocus(control);
        ASSERT_EQ(focused(), control) << "the control did not take the focus";
    }
    // The control with the focus; a combo box for its field.
    static HWND focused() {
        HWND focus = GetFocus();
        wchar_t name[32] = {};
        GetClassNameW(GetParent(focus), name, 32);
        return lstrcmpiW(name, WC_COMBOBOXW) == 0 ? GetParent(focus) : focus;
    }
};

// Every control that a screen reader would otherwise announce by its
// caption alone ("...") or not at all has a name; the list says where files
// go; the texts the user cannot type into say they are read only.
TEST_F(AccessibilityTest, ControlsHaveNamesAndSayWhatTheyAre) {
    struct Case {
        const char* control;
        HWND win32::WindowControls::*window;
        std::u16string name, description;
        LONG role;      // 0: the system's, not checked
        LONG hasState;  // states it must report
    };
    const Case cases[] = {
        {"lstFiles", &win32::WindowControls::lstFiles, u"File list", u"File List - Drag and drop files here",
         ROLE_SYSTEM_LIST, STATE_SYSTEM_FOCUSABLE},
        {"rtbLog", &win32::WindowControls::rtbLog, u"Log", u"", 0, STATE_SYSTEM_READONLY},
        {"txtUPXSource", &win32::WindowControls::txtUPXSource, u"UPX Executable", u"", 0, STATE_SYSTEM_READONLY},
        {"cmdUPXSourceBrowse", &win32::WindowControls::cmdUPXSourceBrowse, u"Choose the packer\u2026", u"", 0, 0},
    };
    win32::MainWindow& w = loadedWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Reader reader(w.widgets().*c.window);
        ASSERT_TRUE(reader) << "no accessible object";
        EXPECT_EQ(ascii(reader.name()), ascii(c.name));
        if (!c.description.empty()) {
            EXPECT_EQ(ascii(reader.description()), ascii(c.description));
        }
        if (c.role) {
            EXPECT_EQ(reader.role(), c.role);
        }
        EXPECT_EQ(reader.state() & c.hasState, c.hasState) << std::hex << reader.state();
    }
    // The list keeps its strings, which the system's objects read out.
    EXPECT_TRUE(GetWindowLongPtrW(w.widgets().lstFiles, GWL_STYLE) & LBS_HASSTRINGS);
    // "..." has a tool tip of the same words as its name.
    HWND tip = toolTipOf(w.window());
    ASSERT_TRUE(tip) << "the window has no tool tip control";
    wchar_t text[128] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = w.window();
    tool.uId = reinterpret_cast<UINT_PTR>(w.widgets().cmdUPXSourceBrowse);
    tool.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), L"Choose the packer\u2026");
}

// A combo box is named by its label, which comes just before it in the
// z-order, where Windows' own objects look for a name; Tab does not stop at
// the labels, so the keyboard's order is the drawn one still (see
// TabMovesInTheDrawnOrder).
TEST_F(AccessibilityTest, EachComboBoxComesRightAfterItsLabel) {
    win32::MainWindow& w = loadedWindow();
    const struct {
        HWND combo, label;
        const char* caption;
    } cases[] = {{w.widgets().cboCompression, w.widgets().Label1, "Compression Level:"},
                 {w.widgets().cboSilence, w.widgets().Label2, "Silence Level"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(GetWindow(c.combo, GW_HWNDPREV), c.label);
        EXPECT_EQ(ascii(win32::windowText(c.label)), c.caption);
        EXPECT_FALSE(GetWindowLongPtrW(c.label, GWL_STYLE) & WS_TABSTOP);
        Reader reader(c.combo);
        ASSERT_TRUE(reader) << "no accessible object";
        EXPECT_EQ(ascii(reader.name()), c.caption);
    }
}

// Each row is a list item named by its path whose description is its
// result as the tool tip says it; a row without a result has none. The
// row with the caret is focused only while the list has the focus.
TEST_F(AccessibilityTest, RowsSayTheirResultsAfterARun) {
    win32::MainWindow& w = windowWithTwoRows();
    SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
    w.controls().lstFiles.addItems({u"C:\\later.exe"});
    Reader list(w.widgets().lstFiles);
    ASSERT_TRUE(list);
    ASSERT_EQ(list.children(), 3);
    const std::u16string rows[] = {platform::fromAnsi(folder / "a.exe"), platform::fromAnsi(folder / "b.exe"),
                                   u"C:\\later.exe"};
    for (LONG child = 1; child <= 3; ++child) {
        SCOPED_TRACE(child);
        EXPECT_EQ(ascii(list.name(child)), ascii(rows[child - 1]));
        EXPECT_EQ(list.role(child), ROLE_SYSTEM_LISTITEM);
        EXPECT_EQ(ascii(list.description(child)), ascii(w.controls().lstFiles.rowToolTip(child - 1)));
    }
    EXPECT_EQ(ascii(list.description(1)).rfind("Done: 30000 bytes before, ", 0), 0u) << ascii(list.description(1));
    EXPECT_EQ(list.description(3), u"");

    // The run left its last row current and selected.
    EXPECT_TRUE(list.state(2) & STATE_SYSTEM_SELECTED);
    EXPECT_FALSE(list.state(2) & STATE_SYSTEM_FOCUSED) << "focused while the list has no focus";
    focus(w.widgets().lstFiles);
    EXPECT_TRUE(list.state(2) & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(list.state(1) & STATE_SYSTEM_FOCUSED);

    // A stopped run's rows say so as well.
    w.controls().lstFiles.setRowResult(2, controls::RowMark::Skipped, u"Not processed: the run was stopped");
    EXPECT_EQ(ascii(list.description(3)), "Not processed: the run was stopped");
}

// A caller's null out pointer is refused, not written through, for a row and
// for the list itself; a row has no help file, and says so with a null name.
TEST_F(AccessibilityTest, NullOutPointersAreRefused) {
    win32::MainWindow& w = windowWithTwoRows();
    Reader list(w.widgets().lstFiles);
    ASSERT_TRUE(list);
    for (const LONG child : {LONG{1}, LONG{CHILDID_SELF}}) {
        SCOPED_TRACE(child);
        EXPECT_EQ(list->get_accHelp(childId(child), nullptr), E_POINTER);
        EXPECT_EQ(list->get_accKeyboardShortcut(childId(child), nullptr), E_POINTER);
        EXPECT_EQ(list->get_accDefaultAction(childId(child), nullptr), E_POINTER);
        long topic = 7;
        EXPECT_EQ(list->get_accHelpTopic(nullptr, childId(child), &topic), E_POINTER);
    }
    BSTR file = reinterpret_cast<BSTR>(std::uintptr_t{0x1234});  // whatever the caller's variable held
    long topic = 7;
    EXPECT_EQ(list->get_accHelpTopic(&file, childId(1), &topic), S_FALSE);
    EXPECT_EQ(file, nullptr);
}

// A run started from the focused button moves the current row from file
// to file; no focus event comes from the list, or a screen reader would
// jump there and never hear the button again.
TEST_F(AccessibilityTest, ARunFromTheButtonSendsNoFocusFromTheList) {
    win32::MainWindow& w = windowWithTwoRows();
    focus(w.widgets().cmdCompress);
    EventRecorder recorder(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    ASSERT_TRUE(recorder.hooked());
    ASSERT_TRUE(recorder.catchUp(w.window())) << "the hook's marker event did not come within 10 s";
    recorder.events.clear();
    press(VK_SPACE);
    ASSERT_TRUE(recorder.catchUp(w.window())) << "the hook's marker event did not come within 10 s";
    EXPECT_EQ(w.controls().lstFiles.rowMark(1), controls::RowMark::Done) << "the run did not reach the last row";
    EXPECT_EQ(GetFocus(), w.widgets().cmdCompress);
    for (const EventRecorder::Event& e : recorder.events)
        EXPECT_NE(e.window, w.widgets().lstFiles) << "focus event from the list, child " << e.child;

    // The hook does hear the list when it takes the focus.
    focus(w.widgets().lstFiles);
    ASSERT_TRUE(recorder.catchUp(w.window())) << "the hook's marker event did not come within 10 s";
    bool heard = false;
    for (const EventRecorder::Event& e : recorder.events) heard = heard || e.window == w.widgets().lstFiles;
    EXPECT_TRUE(heard) << "no focus event at all from the focused list";
}

// The run's end reaches a screen reader: an alert whose object is named by
// the summary line, which the log shows as well.
TEST_F(AccessibilityTest, TheEndOfARunIsAnnounced) {
    if (win32::RunAnnouncement::systemHasNotifications())
        GTEST_SKIP() << "the system takes UI Automation notifications, which a win event hook does not hear";
    win32::MainWindow& w = windowWithTwoRows();
    EventRecorder recorder(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT);
    recorder.askNames = true;
    ASSERT_TRUE(recorder.hooked());
    SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
    ASSERT_TRUE(recorder.catchUp(w.window())) << "the hook's marker event did not come within 10 s";
    ASSERT_EQ(recorder.events.size(), 1u);
    const EventRecorder::Event& alert = recorder.events.front();
    EXPECT_EQ(alert.window, w.window());
    ASSERT_NE(alert.name, u"");
    EXPECT_NE(w.controls().rtbLog.text().find(alert.name), std::u16string::npos)
        << ascii(alert.name) << " is not in the log";
    Reader object(w.window(), alert.object);
    ASSERT_TRUE(object);
    EXPECT_EQ(object.role(), ROLE_SYSTEM_ALERT);
}

// Shift+F10 and the Menu key open the list's menu with its first entry
// active: Return then chooses "Remove".
TEST_F(AccessibilityTest, KeysOpenTheListsMenuWithItsFirstEntryActive) {
    struct Case {
        const char* keys;
        WPARAM key;
        bool shift, system;
    };
    const Case cases[] = {{"Shift+F10", VK_F10, true, true}, {"the Menu key", VK_APPS, false, false}};
    win32::MainWindow& w = loadedWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        w.controls().lstFiles.clear();
        w.controls().lstFiles.addItems({u"C:\\a.exe", u"C:\\b.exe"});
        w.controls().lstFiles.setListIndex(1);
        focus(w.widgets().lstFiles);
        bool firstActive = false;
        int menus = 0;
        MenuDriver driver("the file list's menu", [&](const std::vector<MenuEntry>&, HWND menu) {
            auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
            firstActive = (GetMenuState(handle, 0, MF_BYPOSITION) & MF_HILITE) != 0;
            ++menus;
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        });
        press(c.key, c.shift, c.system);
        EXPECT_EQ(driver.failure(), "");
        EXPECT_EQ(menus, 1);
        EXPECT_TRUE(firstActive);
        EXPECT_EQ(w.controls().lstFiles.listCount(), 1) << "Return did not choose Remove";
        // Nothing else opened once the menu had gone: no second menu, no
        // system menu of the window.
        win32::dispatchPending(w.window());
        EXPECT_EQ(GetFocus(), w.widgets().lstFiles);
    }
}

// A keyboard menu that closes at once (a key already waiting ends it) leaves
// no Down key of its own behind to move the list's current row.
TEST_F(AccessibilityTest, AMenuClosedAtOnceLeavesTheCurrentRowAlone) {
    win32::MainWindow& w = loadedWindow();
    w.controls().lstFiles.addItems({u"C:\\a.exe", u"C:\\b.exe", u"C:\\c.exe"});
    w.controls().lstFiles.setListIndex(0);
    focus(w.widgets().lstFiles);
    // Answers the menu only if it stayed open after all.
    MenuDriver driver("the file list's menu", [&](const std::vector<MenuEntry>&, HWND menu) {
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    PostMessageW(w.widgets().lstFiles, WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(w.widgets().lstFiles, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.widgets().lstFiles),
                 MAKELPARAM(-1, -1));
    win32::dispatchPending(w.window());
    EXPECT_EQ(w.controls().lstFiles.currentRow(), 0);
    EXPECT_EQ(w.controls().lstFiles.listIndex(), 0);
}

// Tab passes the option buttons once, at the selected one, whichever it
// is and however it came to be selected; the other controls keep their
// places in the drawn order.
TEST_F(AccessibilityTest, TabStopsAtTheSelectedOptionOnly) {
    win32::MainWindow& w = loadedWindow();
    const std::vector<std::u16string> before = {u"lstFiles",      u"txtUPXSource", u"cmdUPXSourceBrowse",
                                                u"cmdCompress",   u"chkSubfolders", u"chkPortable",
                                                u"rtbLog",        u"chkBackups"};
    const struct {
        const char* how;
        std::function<void()> select;
        bool early;  // the selected button comes before the combo boxes
        std::u16string selected;
    } cases[] = {
        {"initial", [] {}, true, u"optCompress"},
        {"set by the program", [&] { w.controls().optTest.setValue(true); }, false, u"optTest"},
        {"clicked", [&] { SendMessageW(w.widgets().optList, BM_CLICK, 0, 0); }, false, u"optList"},
        {"clicked, before the combo boxes", [&] { SendMessageW(w.widgets().optDecompress, BM_CLICK, 0, 0); },
         true, u"optDecompress"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.select();
        std::vector<std::u16string> expected = before;
        if (c.early) expected.push_back(c.selected);
        expected.insert(expected.end(), {u"cboSilence", u"cboCompression"});
        if (!c.early) expected.push_back(c.selected);
        expected.push_back(u"lstFiles");  // round again

        // Only the selected button is a tab stop, which is what the dialog
        // keys follow on every system.
        for (HWND option : {w.widgets().optCompress, w.widgets().optTest, w.widgets().optDecompress,
                            w.widgets().optList}) {
            const bool stop = (GetWindowLongPtrW(option, GWL_STYLE) & WS_TABSTOP) != 0;
            EXPECT_EQ(stop, SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED)
                << ascii(win32::controlName(GetDlgCtrlID(option)));
        }
        focus(w.widgets().lstFiles);
        std::vector<std::u16string> order = {u"lstFiles"};
        for (std::size_t i = 1; i < expected.size(); ++i) {
            press(VK_TAB);
            order.push_back(win32::controlName(GetDlgCtrlID(focused())));
        }
        EXPECT_EQ(order, expected);
        // And back with Shift+Tab from the list.
        press(VK_TAB, true);
        EXPECT_EQ(win32::controlName(GetDlgCtrlID(focused())), c.early ? u"cboCompression" : c.selected);
    }
}

// Return on the focused Compress button presses it, as Space does.
TEST_F(AccessibilityTest, ReturnAndSpacePressTheFocusedCompressButton) {
    for (WPARAM key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Return" : "Space");
        win32::MainWindow& w = windowWithTwoRows();
        focus(w.widgets().cmdCompress);
        press(key);
        EXPECT_EQ(w.controls().lstFiles.rowMark(0), controls::RowMark::Done) << "no run";
        EXPECT_EQ(w.controls().lstFiles.rowMark(1), controls::RowMark::Done) << "no run";
        window.reset();
    }
}

// The colour of the frame's ring at the window's outer edge, as the
// control prints itself with its border.
COLORREF ringColour(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(control, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF colour = GetPixel(dc, 0, height / 2);
    const COLORREF top = GetPixel(dc, width / 2, 1);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour == top ? colour : CLR_INVALID;
}

// The list, empty or not, and the log show the focus by a frame that
// stands out at least 3:1 against their background, and only while they
// have it.
TEST_F(AccessibilityTest, TheListAndTheLogShowAClearFocusFrame) {
    win32::MainWindow& w = loadedWindow();
    const struct {
        const char* control;
        HWND window;
        COLORREF background;
    } cases[] = {{"the empty list", w.widgets().lstFiles, GetSysColor(COLOR_WINDOW)},
                 {"the log", w.widgets().rtbLog, win32::kLogBackground}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        focus(c.window);
        const COLORREF focused = ringColour(c.window);
        ASSERT_NE(focused, CLR_INVALID) << "no ring of one colour";
        EXPECT_GE(win32::contrastRatio(focused, c.background), 3.0) << std::hex << focused;
        focus(w.widgets().cmdCompress);
        EXPECT_NE(ringColour(c.window), focused) << "the frame stayed without the focus";
    }
}

TEST(FocusFrameColour, StandsOutAtLeastThreeToOne) {
    EXPECT_NEAR(win32::contrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(win32::contrastRatio(RGB(118, 118, 118), RGB(255, 255, 255)), 4.54, 0.01);
    EXPECT_NEAR(win32::contrastRatio(RGB(210, 0, 0), RGB(0, 0, 0)), 3.74, 0.01);  // the log's red
    const struct {
        COLORREF background, highlight, frame;
    } cases[] = {
        {RGB(255, 255, 255), RGB(0, 120, 215), RGB(0, 120, 215)},  // the highlight stands out
        {RGB(0, 0, 0), RGB(0, 120, 215), RGB(0, 120, 215)},
        {RGB(255, 255, 255), RGB(153, 201, 239), RGB(0, 0, 0)},  // too pale on white
        {RGB(0, 0, 0), RGB(0, 0, 128), RGB(255, 255, 255)},      // too dark on black
    };
    for (const auto& c : cases) EXPECT_EQ(win32::focusFrameColour(c.background, c.highlight), c.frame);
}

}  // namespace
}  // namespace morvel::testing
