/*
 * Draws a ring over a control's outer edge by subclassing the control. showFocusFrame allocates a
 * Frame, hands its address to frameProc as subclass data and records it in framed(). frameProc
 * lets the control handle each message first, then reserves room for the border, paints the ring
 * or asks for a repaint when the focus changes. stopFocusFrame undoes this and frees the Frame.
 * The colour comes from the luminance and contrast functions.
 */
#include "app/win32/focus_frame.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/win32/dpi.h"

namespace morvel::win32 {
namespace {

// Relative luminance, from 0 for black to 1 for white. Each channel is made linear before
// weighting, since sRGB values are not proportional to light.
double luminance(COLORREF c) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

// Lives on the heap because frameProc reads it through a raw pointer for as long as the subclass
// is installed.
struct Frame {
    COLORREF background;
    bool ownBorder;
};

constexpr UINT_PTR kSubclassId = 0xF0C;

// Each framed control's frame, for its removal (the window's one thread
// alone touches it).
std::map<HWND, Frame*>& framed() {
    static std::map<HWND, Frame*> frames;
    return frames;
}

// The frame's thickness: two pixels at 96 dpi, the width of a sunken edge.
int thickness(HWND control, bool ownBorder) {
    // Without a border of its own the ring must cover just the sunken edge, so it takes that
    // edge's system width.
    if (!ownBorder) return GetSystemMetrics(SM_CXEDGE);
    // Gives 2 at 96 dpi, 3 at 144 and 4 at 192, and does not go below 2.
    return std::max(2, MulDiv(2, static_cast<int>(dpiOf(control)), 96));
}

// The ring of the control's outer edge, on a DC of the whole window.
void paintRing(HWND control, HDC dc, const Frame& frame) {
    const bool focused = GetFocus() == control;
    // An unfocused control without its own border keeps the edge that the default handling drew.
    if (!focused && !frame.ownBorder) return;
    RECT outer{};
    GetWindowRect(control, &outer);
    // A window DC has its origin at the window's top-left corner, so the screen rectangle is moved
    // to start at 0, 0.
    OffsetRect(&outer, -outer.left, -outer.top);
    const int t = thickness(control, frame.ownBorder);
    const COLORREF background = frame.background == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : frame.background;
    const COLORREF colour = focused ? focusFrameColour(background, GetSysColor(COLOR_HIGHLIGHT)) : background;
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT sides[] = {{outer.left, outer.top, outer.right, outer.top + t},
                          {outer.left, outer.bottom - t, outer.right, outer.bottom},
                          {outer.left, outer.top, outer.left + t, outer.bottom},
                          {outer.right - t, outer.top, outer.right, outer.bottom}};
    for (const RECT& side : sides) FillRect(dc, &side, brush);
    DeleteObject(brush);
}

LRESULT CALLBACK frameProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    const Frame& frame = *reinterpret_cast<const Frame*>(data);
    switch (message) {
        case WM_NCCALCSIZE: {
            LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            if (frame.ownBorder) {
                // wParam decides what lParam points to: a parameter block whose first rectangle is
                // the one to change, or a bare rectangle.
                RECT* client = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                      : reinterpret_cast<RECT*>(lParam);
                const int t = thickness(control, true);
                // Takes the same thickness that paintRing fills, so the ring stays off the client
                // area. At 2, a 100 x 50 rectangle shrinks to 96 x 46.
                InflateRect(client, -t, -t);
                // A control narrower than two borders would end up inverted: a width of 3 with a
                // thickness of 2 leaves left at 2 and right at 1, which becomes an empty width
                // here.
                if (client->right < client->left) client->right = client->left;
                if (client->bottom < client->top) client->bottom = client->top;
            }
            return result;
        }
        case WM_NCPAINT: {
            LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            HDC dc = GetWindowDC(control);
            paintRing(control, dc, frame);
            ReleaseDC(control, dc);
            return result;
        }
        case WM_PRINT: {
            LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            // The DC belongs to whoever sent the message, so it is not released here.
            if (lParam & PRF_NONCLIENT) paintRing(control, reinterpret_cast<HDC>(wParam), frame);
            return result;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            LRESULT result = DefSubclassProc(control, message, wParam, lParam);
            // RDW_FRAME has the non-client area repainted, which leads to WM_NCPAINT; paintRing
            // then reads the new focus from GetFocus.
            RedrawWindow(control, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
            return result;
        }
        default: break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

}  // namespace

// The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, and equal
// colours give 1.
double contrastRatio(COLORREF a, COLORREF b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A yellow highlight (255, 255, 0) on white reaches only about 1.07, so black with 21 is chosen
// over white with 1. The ratios of black and white to one background multiply to 21, so the better
// of them is at least about 4.58.
COLORREF focusFrameColour(COLORREF background, COLORREF highlight) {
    if (contrastRatio(highlight, background) >= 3.0) return highlight;
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

void showFocusFrame(HWND control, COLORREF background, bool ownBorder) {
    auto* frame = new Frame{background, ownBorder};
    if (!SetWindowSubclass(control, &frameProc, kSubclassId, reinterpret_cast<DWORD_PTR>(frame))) {
        // The subclass was not installed, so nothing else holds this pointer.
        delete frame;
        return;
    }
    framed()[control] = frame;
    // The border of its own takes its room now.
    if (ownBorder)
        SetWindowPos(control, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Does nothing for a control without a frame. The subclass goes before the delete because
// frameProc dereferences the Frame on every message. frameProc itself frees nothing when the
// control is destroyed, so this call is what releases the memory.
void stopFocusFrame(HWND control) {
    const auto found = framed().find(control);
    if (found == framed().end()) return;
    RemoveWindowSubclass(control, &frameProc, kSubclassId);
    delete found->second;
    framed().erase(found);
}

}  // namespace morvel::win32
