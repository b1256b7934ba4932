#pragma once
// A frame around a control while it has the keyboard focus, drawn over the
// control's border: the list's dotted caret row alone is hard to see, and an
// empty list or the log show no focus at all. The frame's colour is the
// system's highlight where that stands out at least 3:1 against the
// control's background, else black or white, whichever stands out more.
#include "app/win32/win32_api.h"

namespace morvel::win32 {

// The contrast ratio of two colours as WCAG defines it, 1 to 21.
double contrastRatio(COLORREF a, COLORREF b);
// The frame's colour over a control of that background, given the system's
// highlight colour.
COLORREF focusFrameColour(COLORREF background, COLORREF highlight);

// Draws the frame on `control` while it has the focus; a background of
// CLR_INVALID is the system's window colour at the time. With `ownBorder`
// the control gets a border of its own, in its background colour while it
// has no focus (the log has none); else the frame covers the control's
// sunken edge.
void showFocusFrame(HWND control, COLORREF background, bool ownBorder);
void stopFocusFrame(HWND control);

}  // namespace morvel::win32
