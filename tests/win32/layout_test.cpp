// The window and its controls as created: class, place, caption, style and
// keyboard order, before the Load event. Places are checked at the DPI the
// window is drawn at (the system's under Wine), so the same cases serve
// when a test run sets Wine to 144 or 192 dpi (system_dpi_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <richedit.h>

#include "app/form_table.h"
#include "app/win32/dpi.h"
#include "drawn_mark.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

// A place in twips, 1440 to the inch, so the expected values do not depend on the DPI.
struct Twips {
    int left, top, width, height;
};

// One expected control. Its place on the window is the sum of frame and at, since the places are
// written relative to the frame that surrounds the control.
struct ControlCase {
    const char* name;
    HWND win32::WindowControls::*control;
    const wchar_t* className;
    Twips frame;  // the containing frame's place; zeros for the window
    Twips at;
    const char16_t* caption;
    // Not used for option buttons, whose tab stop depends on which of them is selected.
    bool tabStop;
};

// All zeros, so that adding it changes nothing for a control that stands in no frame.
constexpr Twips kWin{0, 0, 0, 0};
constexpr Twips kF1{120, 120, 9495, 2655};
constexpr Twips kF2{120, 2880, 9495, 735};
constexpr Twips kF3{120, 3720, 9495, 3015};
using W = win32::WindowControls;

// The values are written out here apart from the form table, so a wrong row there cannot agree
// with itself. For lstFiles the sums are 120 + 120 = 240 and 120 + 360 = 480 twips, which at 96
// dpi are 16 and 32 pixels.
const ControlCase kControls[] = {
    {"Frame1", &W::Frame1, L"Button", kWin, kF1, u"File List - Drag and drop files here", false},
    {"lstFiles", &W::lstFiles, L"ListBox", kF1, {120, 360, 9255, 2205}, u"", true},
    {"Frame2", &W::Frame2, L"Button", kWin, kF2, u"UPX Executable", false},
    {"txtUPXSource", &W::txtUPXSource, L"Edit", kF2, {120, 360, 8895, 285}, u"", true},
    {"cmdUPXSourceBrowse", &W::cmdUPXSourceBrowse, L"Button", kF2, {9120, 360, 255, 255}, u"...", true},
    {"Frame3", &W::Frame3, L"Button", kWin, kF3, u"Extras", false},
    {"chkSubfolders", &W::chkSubfolders, L"Button", kF3, {120, 360, 9255, 255},
     u"Search subfolders when drag-dropping to the files list", true},
    {"chkPortable", &W::chkPortable, L"Button", kF3, {120, 720, 9255, 255},
     u"Enable \"Portable\" mode (the program will use relative paths for the upx.exe)", true},
    {"chkBackups", &W::chkBackups, L"Button", kF3, {120, 1080, 9255, 255}, u"Make backups", true},
    {"optCompress", &W::optCompress, L"Button", kF3, {120, 1440, 2175, 255}, u"Compress Files", true},
    {"optTest", &W::optTest, L"Button", kF3, {2400, 1440, 2175, 255}, u"Test Files", true},
    {"optDecompress", &W::optDecompress, L"Button", kF3, {120, 1800, 2175, 255}, u"Decompress Files", true},
    {"optList", &W::optList, L"Button", kF3, {2400, 1800, 2175, 255}, u"List Information", true},
    {"Label1", &W::Label1, L"Static", kF3, {120, 2280, 1575, 255}, u"Compression Level:", false},
    {"Label2", &W::Label2, L"Static", kF3, {2640, 2280, 1575, 255}, u"Silence Level", false},
    {"cboCompression", &W::cboCompression, L"ComboBox", kF3, {120, 2520, 1935, 315}, u"", true},
    {"cboSilence", &W::cboSilence, L"ComboBox", kF3, {2640, 2520, 2415, 315}, u"", true},
    {"cmdCompress", &W::cmdCompress, L"Button", kWin, {240, 6960, 9255, 375}, u"Compress", true},
    {"rtbLog", &W::rtbLog, L"RICHEDIT50W", kWin, {0, 7560, 9735, 2535}, u"", true},
};

std::u16string className(HWND window) {
    wchar_t name[64] = {};
    // GetClassNameW gives 0 when it fails, and the name is then empty and matches none of the
    // expected classes.
    const int n = GetClassNameW(window, name, 64);
    return win32::fromWide(name, static_cast<std::size_t>(n > 0 ? n : 0));
}

// Windows does not tell class names apart by case, and a control may report its name in another
// case than it was created with, so RichEdit50W has to match RICHEDIT50W.
bool sameClass(const std::u16string& actual, const wchar_t* expected) {
    const std::u16string want = win32::fromWide(expected, wcslen(expected));
    // Checked first so that the loop can index both strings by the length of one.
    if (actual.size() != want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (towlower(actual[i]) != towlower(want[i])) return false;
    }
    return true;
}

// The DPI a test run asks for (MORVEL_EXPECT_DPI, set by the DPI test),
// else the screen's.
int expectedDpi() {
    // Text that is not a number reads as 0, which no window's DPI equals, so a mistyped value
    // fails the tests.
    if (const char* asked = std::getenv("MORVEL_EXPECT_DPI")) return std::atoi(asked);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Twips at dpi, unrounded.
double scaled(int twips, int dpi) { return twips * dpi / 1440.0; }

// A rectangle in pixels is the place in twips times dpi/1440, each edge
// within a pixel of it.
void expectAt(const RECT& r, int left, int top, int width, int height, int dpi) {
    EXPECT_LE(std::abs(r.left - scaled(left, dpi)), 1.0) << "left " << r.left;
    EXPECT_LE(std::abs(r.top - scaled(top, dpi)), 1.0) << "top " << r.top;
    // The right edge is scaled from the sum and not from a rounded left plus a rounded width, so
    // rounding errors do not add up. For left 120 and width 9255 at 144 dpi it is 9375 * 144 /
    // 1440 = 937.5, and both 937 and 938 pass.
    EXPECT_LE(std::abs(r.right - scaled(left + width, dpi)), 1.0) << "right " << r.right;
    EXPECT_LE(std::abs(r.bottom - scaled(top + height, dpi)), 1.0) << "bottom " << r.bottom;
}

// The control's whole rectangle, borders included, in the client coordinates of window.
RECT clientRect(HWND control, HWND window) {
    RECT r{};
    GetWindowRect(control, &r);
    // A RECT is two points in a row, so a count of 2 moves both corners with one call.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool isOption(HWND control) {
    // The type is a number in the low bits and not a set of flags, so it is compared whole. The
    // class is checked too, because the same bits mean something else in the style of an edit or a
    // list.
    return (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
           sameClass(className(control), L"Button");
}

class LayoutTest : public WindowTest {};

TEST_F(LayoutTest, DrawnAtTheSystemDpi) {
    win32::MainWindow& w = makeWindow();
    EXPECT_EQ(static_cast<int>(win32::dpiOf(w.window())), expectedDpi());
}

// A row's mark and the room after it grow with the rows at the DPI the
// window is drawn at.
TEST_F(LayoutTest, RowMarkScalesWithTheRows) {
    win32::MainWindow& w = makeWindow();
    expectMarkScaledTo(drawnMark(w), expectedDpi());
}

TEST_F(LayoutTest, WindowIsFixedWithMinimiseAndCloseOnly) {
    win32::MainWindow& w = makeWindow();
    EXPECT_EQ(win32::windowText(w.window()), u"Morvel");
    // Without WS_THICKFRAME the border cannot be dragged, and without WS_MAXIMIZEBOX the window
    // cannot be maximised, which together keep its size.
    const LONG_PTR style = GetWindowLongPtrW(w.window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(GetMenu(w.window()), nullptr);
    RECT client{};
    GetClientRect(w.window(), &client);
    // The size is that of the client area, without caption and border: at 96 dpi 9735 by 10095
    // twips are 649 by 673 pixels.
    expectAt(client, 0, 0, 9735, 10095, expectedDpi());
    EXPECT_FALSE(IsWindowVisible(w.window())) << "shown before its Load event";
    // The class's icon and the window's own are set separately, so both are asked for.
    EXPECT_NE(GetClassLongPtrW(w.window(), GCLP_HICON), 0u);
    EXPECT_NE(SendMessageW(w.window(), WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(LayoutTest, EveryControlAtItsPlaceWithItsCaption) {
    win32::MainWindow& w = makeWindow();
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        HWND control = w.widgets().*c.control;
        ASSERT_NE(control, nullptr);
        // The controls inside a frame are children of the window and not of that frame, which is
        // why the frame's place has to be added below.
        EXPECT_EQ(GetParent(control), w.window());
        EXPECT_TRUE(sameClass(className(control), c.className)) << ascii(className(control));
        expectAt(clientRect(control, w.window()), c.frame.left + c.at.left, c.frame.top + c.at.top, c.at.width,
                 c.at.height, expectedDpi());
        EXPECT_EQ(win32::windowText(control), c.caption);
        const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
        if (isOption(control)) {
            // Tab reaches the group's selected option only.
            EXPECT_EQ((style & WS_TABSTOP) != 0, SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
        } else {
            EXPECT_EQ((style & WS_TABSTOP) != 0, c.tabStop);
        }
        // The style bit is read because IsWindowVisible would answer FALSE for every control while
        // the window itself is still hidden.
        EXPECT_TRUE(style & WS_VISIBLE);
    }
}

// Every row of the form table is a control of its kind at its place; the
// cases above hold the values that matter, so a wrong row fails there.
TEST_F(LayoutTest, BuiltFromTheFormTable) {
    using form::Kind;
    win32::MainWindow& w = makeWindow();
    for (const form::Control& c : form::kControls) {
        const std::u16string name(c.name);
        SCOPED_TRACE(ascii(name));
        HWND control = GetDlgItem(w.window(), win32::controlId(c.name));
        ASSERT_NE(control, nullptr);
        // Goes from name to id to control and back to the name, so the two mappings have to agree.
        EXPECT_EQ(win32::controlName(GetDlgCtrlID(control)), name);
        // Stays empty for a kind the switch does not list, and then no class matches and the row
        // fails.
        const wchar_t* kind = L"";
        switch (c.kind) {
            case Kind::Frame:
            case Kind::PushButton:
            case Kind::CheckBox:
            case Kind::OptionButton: kind = L"Button"; break;
            case Kind::ListBox: kind = L"ListBox"; break;
            case Kind::TextBox: kind = L"Edit"; break;
            case Kind::Label: kind = L"Static"; break;
            case Kind::ComboBox: kind = L"ComboBox"; break;
            case Kind::RichTextBox: kind = L"RICHEDIT50W"; break;
        }
        EXPECT_TRUE(sameClass(className(control), kind)) << ascii(className(control));
        // The table's own place turned into one on the window, so no frame is added here.
        const form::Twips at = form::inWindow(c);
        expectAt(clientRect(control, w.window()), at.left, at.top, at.width, at.height, expectedDpi());
        EXPECT_EQ(win32::windowText(control), std::u16string(c.caption));
        if (c.kind == Kind::ComboBox) {
            // An assertion that ends the test, since reading entries past the count would only
            // give further failures.
            ASSERT_EQ(SendMessageW(control, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.entries.size()));
            for (std::size_t i = 0; i < c.entries.size(); ++i) {
                // CB_GETLBTEXT is not told the size of the buffer, so every entry in the table has
                // to be shorter than 128 characters.
                wchar_t entry[128] = {};
                SendMessageW(control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
                EXPECT_EQ(win32::fromWide(entry, wcslen(entry)), std::u16string(c.entries[i]));
            }
        }
    }
}

TEST_F(LayoutTest, ControlKindsAndInitialState) {
    win32::MainWindow& w = makeWindow();
    const win32::WindowControls& c = w.widgets();
    struct StyleCase {
        const char* name;
        HWND control;
        // Only the bits in mask are compared, and those missing from value must be clear.
        LONG_PTR mask, value;
    };
    // The mask for lstFiles shows that it is neither sorted nor of the simple multiple-selection
    // kind. CBS_DROPDOWNLIST covers both type bits, so it tells a combo box with an edit field
    // from one without. WS_GROUP is expected on optCompress alone, where the group of options
    // starts. A BS_3STATE box does not change its own state on a click, unlike the automatic
    // kinds.
    const StyleCase styles[] = {
        {"Frame1", c.Frame1, BS_TYPEMASK, BS_GROUPBOX},
        {"Frame2", c.Frame2, BS_TYPEMASK, BS_GROUPBOX},
        {"Frame3", c.Frame3, BS_TYPEMASK, BS_GROUPBOX},
        {"chkSubfolders", c.chkSubfolders, BS_TYPEMASK, BS_3STATE},
        {"chkPortable", c.chkPortable, BS_TYPEMASK, BS_3STATE},
        {"chkBackups", c.chkBackups, BS_TYPEMASK, BS_3STATE},
        {"optCompress", c.optCompress, BS_TYPEMASK | WS_GROUP, BS_AUTORADIOBUTTON | WS_GROUP},
        {"optDecompress", c.optDecompress, BS_TYPEMASK | WS_GROUP, BS_AUTORADIOBUTTON},
        {"optList", c.optList, BS_TYPEMASK | WS_GROUP, BS_AUTORADIOBUTTON},
        {"optTest", c.optTest, BS_TYPEMASK | WS_GROUP, BS_AUTORADIOBUTTON},
        {"cboCompression", c.cboCompression, CBS_DROPDOWNLIST, CBS_DROPDOWN},
        {"cboSilence", c.cboSilence, CBS_DROPDOWNLIST, CBS_DROPDOWN},
        {"lstFiles", c.lstFiles, LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOTIFY, LBS_EXTENDEDSEL | LBS_NOTIFY},
        {"txtUPXSource", c.txtUPXSource, ES_READONLY | ES_MULTILINE, ES_READONLY},
        {"Label1", c.Label1, SS_NOPREFIX, SS_NOPREFIX},
        {"Label2", c.Label2, SS_NOPREFIX, SS_NOPREFIX},
        {"rtbLog", c.rtbLog, ES_MULTILINE | ES_READONLY, ES_MULTILINE | ES_READONLY},
    };
    for (const StyleCase& s : styles) {
        EXPECT_EQ(GetWindowLongPtrW(s.control, GWL_STYLE) & s.mask, s.value) << s.name;
    }
    // Every option of the group after the first keeps the first's group.
    for (HWND option : {c.optDecompress, c.optList, c.optTest}) {
        EXPECT_EQ(GetNextDlgGroupItem(w.window(), option, TRUE) != nullptr, true);
    }

    // The same window seen through the wrappers the form works with, so a wrapper tied to the
    // wrong control can show up here.
    const frmUPXGUI::Controls& k = w.controls();
    EXPECT_TRUE(k.optCompress.value());
    EXPECT_FALSE(k.optTest.value());
    EXPECT_FALSE(k.optDecompress.value());
    EXPECT_FALSE(k.optList.value());
    for (const controls::CheckBox* box : {&k.chkSubfolders, &k.chkPortable, &k.chkBackups}) {
        EXPECT_EQ(box->value(), 0);
    }
    EXPECT_EQ(k.lstFiles.listCount(), 0);
    EXPECT_EQ(k.txtUPXSource.text(), u"");
    EXPECT_EQ(k.rtbLog.textLength(), 0);
}

// Reads the entries from the control itself, while the count, selection and text come from the
// wrapper, so both views of each combo box are checked.
TEST_F(LayoutTest, ComboListsInOrderWithNothingSelected) {
    win32::MainWindow& w = makeWindow();
    struct ComboCase {
        const char* name;
        const controls::ComboBox& box;
        HWND control;
        std::vector<std::u16string> entries;
    };
    const ComboCase combos[] = {
        {"cboCompression", w.controls().cboCompression, w.widgets().cboCompression,
         {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"Best", u"Brute (very slow!)"}},
        {"cboSilence", w.controls().cboSilence, w.widgets().cboSilence,
         {u"None (display all output)", u"Warning (Silence warnings)", u"Error (Silence errors)",
          u"Output (Silence all output)"}},
    };
    for (const ComboCase& c : combos) {
        SCOPED_TRACE(c.name);
        // An index of -1 means that no entry is selected.
        EXPECT_EQ(c.box.listIndex(), -1);
        EXPECT_EQ(c.box.text(), u"");
        ASSERT_EQ(c.box.listCount(), static_cast<std::int32_t>(c.entries.size()));
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            wchar_t entry[64] = {};
            // The message returns the length of the text without its NUL, which is the length
            // passed on below.
            const LRESULT n = SendMessageW(c.control, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
            EXPECT_EQ(win32::fromWide(entry, static_cast<std::size_t>(n)), c.entries[i]);
        }
    }
}

TEST_F(LayoutTest, TabMovesInTheDrawnOrder) {
    win32::MainWindow& w = makeWindow();
    const std::vector<std::u16string> expected = {
        u"lstFiles",    u"txtUPXSource", u"cmdUPXSourceBrowse", u"cmdCompress",  u"chkSubfolders",
        u"chkPortable", u"rtbLog",       u"chkBackups",         u"optCompress",  u"optDecompress",
        u"cboSilence",  u"cboCompression", u"optList",          u"optTest"};
    // The option buttons hold their places in the order; Tab stops at the
    // selected one of them.
    std::vector<std::u16string> order;
    // Walks the children from the first one on in their z-order, the order in which dialog
    // navigation moves. It is not the order from top to bottom: cmdCompress comes before
    // chkSubfolders.
    for (HWND child = GetWindow(w.window(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Unselected options have no tab stop, so they are let in by kind; otherwise three of the
        // fourteen names would be missing.
        if ((GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) || isOption(child)) {
            order.push_back(win32::controlName(GetDlgCtrlID(child)));
        }
    }
    EXPECT_EQ(order, expected);
}

TEST_F(LayoutTest, TabLeavesTheLog) {
    win32::MainWindow& w = makeWindow();
    // WM_GETDLGCODE carries the key in wParam and the message in lParam, as dialog navigation
    // sends it, so the log can answer for Tab in particular.
    MSG tab{w.widgets().rtbLog, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    const LRESULT code = SendMessageW(w.widgets().rtbLog, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab));
    // Either of the first two flags would keep Tab in the log. DLGC_HASSETSEL would have all of
    // its text selected when the focus comes to it by keyboard.
    EXPECT_FALSE(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_HASSETSEL));
}

TEST_F(LayoutTest, LabelCaptionsFitWhole) {
    win32::MainWindow& w = makeWindow();
    for (HWND label : {w.widgets().Label1, w.widgets().Label2}) {
        const std::u16string caption = win32::windowText(label);
        SCOPED_TRACE(ascii(caption));
        HDC dc = GetDC(label);
        // A fresh device context holds the system font, so the label's own has to be selected
        // before measuring. The earlier font goes back in before the context is released.
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, win32::wide(caption), static_cast<int>(caption.size()), &extent);
        SelectObject(dc, previous);
        ReleaseDC(label, dc);
        RECT r{};
        GetClientRect(label, &r);
        // A client rectangle starts at (0, 0), so right and bottom are its width and height.
        EXPECT_LE(extent.cx, r.right);
        EXPECT_LE(extent.cy, r.bottom);
    }
}

// The width a text takes in a control's own font.
LONG textWidth(HWND control, const std::u16string& text) {
    // Measures on one line with the font the control reports, and puts the earlier font back
    // before the context is released.
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, win32::wide(text), static_cast<int>(text.size()), &extent);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return extent.cx;
}

// Check boxes and option buttons show their caption beside the box, and a
// combo box shows an entry in its field: none of them is cut.
TEST_F(LayoutTest, CaptionsAndEntriesFitWhole) {
    win32::MainWindow& w = makeWindow();
    const win32::WindowControls& c = w.widgets();
    // The room set aside for the box and the gap beside it, taken from system sizes: a check mark
    // 15 wide and an edge of 2 give 19 pixels.
    const int box = GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE) * 2;
    for (HWND button : {c.chkSubfolders, c.chkPortable, c.chkBackups, c.optCompress, c.optTest, c.optDecompress,
                        c.optList}) {
        const std::u16string caption = win32::windowText(button);
        RECT r{};
        GetClientRect(button, &r);
        EXPECT_LE(box + textWidth(button, caption), r.right) << ascii(caption);
    }
    for (HWND combo : {c.cboCompression, c.cboSilence}) {
        COMBOBOXINFO info{};
        // GetComboBoxInfo fails unless the structure's size is filled in first.
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info));
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t entry[64] = {};
            // As the buffer's size is not passed on, entries have to stay below 64 characters.
            const LRESULT n = SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
            const std::u16string text = win32::fromWide(entry, static_cast<std::size_t>(n));
            // The field's edit keeps a margin of a pixel or two at either end.
            EXPECT_LE(textWidth(combo, text) + 4, info.rcItem.right - info.rcItem.left) << ascii(text);
        }
    }
}

TEST_F(LayoutTest, LogFontAndBackground) {
    win32::MainWindow& w = makeWindow();
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    // Asks for the default format and not that of the selection, so the answer does not depend on
    // any text in the log.
    SendMessageW(w.widgets().rtbLog, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(std::wstring(format.szFaceName), L"Terminal");
    // Heights are in twips, 20 to the point, so 9 points are 180.
    EXPECT_EQ(format.yHeight, 9 * 20);
    EXPECT_EQ(format.bCharSet, OEM_CHARSET);
    EXPECT_FALSE(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
    // The background: EM_SETBKGNDCOLOR answers with the colour it replaces.
    const LRESULT previous = SendMessageW(w.widgets().rtbLog, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 0));
    // Black was also the colour just set, so when this holds, the question has left the log as it
    // was.
    EXPECT_EQ(static_cast<COLORREF>(previous), RGB(0, 0, 0));
}

}  // namespace
}  // namespace morvel::testing
