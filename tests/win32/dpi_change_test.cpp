// The window on a monitor of another DPI: WM_DPICHANGED moves it to the
// suggested place and lays every control out again at the new DPI, fonts
// included; and the dialog font at the DPI the window starts at.
#include <gtest/gtest.h>

#include <richedit.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/form_table.h"
#include "app/win32/dpi.h"
#include "drawn_mark.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

RECT placeIn(HWND control, HWND window) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG fontHeight(HWND control) {
    LOGFONTW look{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof look, &look);
    return std::abs(look.lfHeight);
}

// The controls drawn with the dialog font itself: all but the labels and
// the combo boxes (which may get a smaller one so that their texts fit) and
// the log (its own font).
bool usesDialogFont(const form::Control& c) {
    return c.kind != form::Kind::Label && c.kind != form::Kind::ComboBox && c.kind != form::Kind::RichTextBox;
}

// Every control at its form-table place times dpi/1440, each edge within a
// pixel.
void expectLaidOutAt(HWND window, int dpi) {
    for (const form::Control& c : form::kControls) {
        SCOPED_TRACE(ascii(std::u16string(c.name)));
        const form::Twips at = form::inWindow(c);
        const RECT r = placeIn(GetDlgItem(window, win32::controlId(c.name)), window);
        EXPECT_LE(std::abs(r.left - at.left * dpi / 1440.0), 1.0);
        EXPECT_LE(std::abs(r.top - at.top * dpi / 1440.0), 1.0);
        EXPECT_LE(std::abs(r.right - (at.left + at.width) * dpi / 1440.0), 1.0);
        EXPECT_LE(std::abs(r.bottom - (at.top + at.height) * dpi / 1440.0), 1.0);
    }
}

class DpiTest : public WindowTest {};

// The system asks for the window's size at the new DPI first, then moves it
// to a rectangle of that size. The window goes to the suggested place, and
// its client area is the drawn one at the new DPI (under Wine the frame
// keeps the system's size, so the window corrects the suggested size); the
// list's marks grow with its rows.
TEST_F(DpiTest, FollowsAChangeOfDpi) {
    // Wine, as Windows, keeps a window no larger than the screen.
    ASSERT_GE(GetSystemMetrics(SM_CYSCREEN), 1500) << "the screen cannot hold the window at 192 dpi; run the "
                                                      "tests on a larger one, as scripts/test-windows.sh does";
    win32::MainWindow& w = makeWindow();
    HWND window = w.window();
    const int from = static_cast<int>(win32::dpiOf(window));
    HWND compress = w.widgets().cmdCompress;
    const LONG heightBefore = fontHeight(compress);
    ASSERT_GT(heightBefore, 0);
    for (const int to : {144, 192, 120, from}) {
        SCOPED_TRACE("to " + std::to_string(to) + " dpi");
        SIZE size{};
        ASSERT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, to, reinterpret_cast<LPARAM>(&size)));
        RECT suggested{30, 40, 30 + size.cx, 40 + size.cy};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));

        RECT now{};
        GetWindowRect(window, &now);
        EXPECT_EQ(now.left, suggested.left);
        EXPECT_EQ(now.top, suggested.top);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_NEAR(client.right, 9735 * to / 1440.0, 1.0);
        EXPECT_NEAR(client.bottom, 10095 * to / 1440.0, 1.0);

        expectLaidOutAt(window, to);
        expectMarkScaledTo(drawnMark(w), to);
        for (const form::Control& c : form::kControls) {
            if (!usesDialogFont(c)) continue;
            SCOPED_TRACE(ascii(std::u16string(c.name)));
            EXPECT_NEAR(fontHeight(GetDlgItem(window, win32::controlId(c.name))),
                        heightBefore * static_cast<double>(to) / from, 1.0);
        }
        // The log's point size stays; the control zooms by the new DPI
        // over the system's, which its points are measured at.
        WPARAM numerator = 0;
        LPARAM denominator = 0;
        SendMessageW(w.widgets().rtbLog, EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator),
                     reinterpret_cast<LPARAM>(&denominator));
        const double zoom = denominator == 0 ? 1.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
        EXPECT_NEAR(zoom, static_cast<double>(to) / win32::systemDpi(), 0.001);

        for (HWND label : {w.widgets().Label1, w.widgets().Label2}) {
            const std::u16string caption = win32::windowText(label);
            HDC dc = GetDC(label);
            HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, win32::wide(caption), static_cast<int>(caption.size()), &extent);
            SelectObject(dc, previous);
            ReleaseDC(label, dc);
            RECT r{};
            GetClientRect(label, &r);
            EXPECT_LE(extent.cx, r.right) << ascii(caption);
        }
    }
}

// The controls' font is the system's dialog font at the window's DPI. A run
// at a raised DPI is told the height the font has at 96 dpi
// (MORVEL_FONT_HEIGHT_AT_96); otherwise the system's message font, which
// the system gives at its own DPI, is the measure.
TEST_F(DpiTest, DialogFontAtTheWindowDpi) {
    win32::MainWindow& w = makeWindow();
    const int dpi = static_cast<int>(win32::dpiOf(w.window()));
    double expected = 0;
    if (const char* at96 = std::getenv("MORVEL_FONT_HEIGHT_AT_96")) {
        expected = std::atoi(at96) * dpi / 96.0;
    } else {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        expected = std::abs(metrics.lfMessageFont.lfHeight) * dpi / static_cast<double>(win32::systemDpi());
    }
    for (const form::Control& c : form::kControls) {
        if (!usesDialogFont(c)) continue;
        SCOPED_TRACE(ascii(std::u16string(c.name)));
        EXPECT_NEAR(fontHeight(GetDlgItem(w.window(), win32::controlId(c.name))), expected, 1.0);
    }
}

// The program file's manifest asks for per-monitor awareness, so that
// Windows does not stretch the window: the second version where the system
// knows it, the first on Windows 8.1 (dpiAware "true/pm").
TEST(DpiManifestTest, ProgramFileDeclaresPerMonitorAwareness) {
    char full[MAX_PATH] = {};
    ASSERT_GT(GetFullPathNameA(MORVEL_EXE, MAX_PATH, full, nullptr), 0u);
    HMODULE program = LoadLibraryExA(full, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << full;
    HRSRC manifest = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    FreeLibrary(program);
    EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos) << text;
    EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos) << text;
}

}  // namespace
}  // namespace morvel::testing
