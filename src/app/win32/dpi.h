#pragma once
// Dots per inch for a window that follows its monitor. Every entry point
// that newer systems added is looked up at run time, so the program still
// starts where one is missing and then keeps the system's DPI.
#include "app/win32/win32_api.h"

namespace morvel::win32 {

inline constexpr UINT kDefaultDpi = 96;

// Asks for per-monitor DPI awareness (the second version where the system
// knows it) unless the manifest already gave it; older systems get the
// system-wide awareness. Call before the first window is made.
void declareDpiAwareness();

// The DPI the window is drawn at: its monitor's for a per-monitor aware
// program, else the system's.
UINT dpiOf(HWND window);

// The DPI of the screen as a whole, which the system's metrics and the
// rich edit control's point sizes follow.
UINT systemDpi();

// The outer size of a window of that style whose client area is
// width x height at dpi.
SIZE windowSizeFor(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

// The system's dialog font at dpi; the caller owns it (DeleteObject).
HFONT createDialogFont(UINT dpi);

}  // namespace morvel::win32
