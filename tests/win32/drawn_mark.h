#pragma once
// What the file list draws of a row's mark: the list painted into a bitmap
// (WM_PRINTCLIENT), the mark found by its colour, the text after it by the
// first column that is not the list's background.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/win32/main_window.h"

namespace morvel::testing {

struct DrawnMark {
    RECT row{};   // the row's place in the list
    RECT mark{};  // the pixels of the mark's colour, right and bottom exclusive
    int textLeft = -1;  // the row's first pixel of text after the mark
};

// Row 0 of the list drawn with a Done mark and the given text, not selected.
inline DrawnMark drawnMark(win32::MainWindow& w, const std::u16string& text = u"C:\\Programs\\Tool.exe") {
    const frmUPXGUI::Controls& controls = w.controls();
    HWND list = w.widgets().lstFiles;
    controls.lstFiles.clear();
    controls.lstFiles.addItems({text});
    controls.lstFiles.setRowResult(0, controls::RowMark::Done, u"Done");
    controls.lstFiles.setListIndex(-1);
    DrawnMark drawn;
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&drawn.row));
    RECT client{};
    GetClientRect(list, &client);
    HDC screen = GetDC(list);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF green = RGB(0, 150, 0), background = GetSysColor(COLOR_WINDOW);
    drawn.mark = {drawn.row.right, drawn.row.bottom, drawn.row.left, drawn.row.top};
    for (int y = drawn.row.top; y < drawn.row.bottom; ++y) {
        for (int x = drawn.row.left; x < drawn.row.right; ++x) {
            if (GetPixel(dc, x, y) != green) continue;
            drawn.mark.left = std::min<LONG>(drawn.mark.left, x);
            drawn.mark.top = std::min<LONG>(drawn.mark.top, y);
            drawn.mark.right = std::max<LONG>(drawn.mark.right, x + 1);
            drawn.mark.bottom = std::max<LONG>(drawn.mark.bottom, y + 1);
        }
    }
    for (int x = drawn.mark.right; x < drawn.row.right && drawn.textLeft < 0; ++x) {
        for (int y = drawn.row.top; y < drawn.row.bottom; ++y) {
            if (GetPixel(dc, x, y) != background) {
                drawn.textLeft = x;
                break;
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list, screen);
    return drawn;
}

// The mark is 15 pixels across at 96 dpi and grows with the DPI, inside its
// row, with room before the text that grows as well.
inline void expectMarkScaledTo(const DrawnMark& drawn, int dpi) {
    const double scale = dpi / 96.0;
    const LONG width = drawn.mark.right - drawn.mark.left, height = drawn.mark.bottom - drawn.mark.top;
    EXPECT_NEAR(width, 15 * scale, 1.5) << "the mark's width at " << dpi << " dpi";
    EXPECT_NEAR(height, 15 * scale, 1.5) << "the mark's height at " << dpi << " dpi";
    EXPECT_GE(drawn.mark.top, drawn.row.top) << "the mark leaves its row";
    EXPECT_LE(drawn.mark.bottom, drawn.row.bottom) << "the mark leaves its row";
    ASSERT_GT(drawn.textLeft, 0) << "no text after the mark";
    const int gap = drawn.textLeft - static_cast<int>(drawn.mark.right);
    EXPECT_GE(gap, 3 * scale - 0.5) << "the text too close to the mark at " << dpi << " dpi";
    EXPECT_LE(gap, 8 * scale) << "the text too far from the mark at " << dpi << " dpi";
}

}  // namespace morvel::testing
