#pragma once
// The event pump of the Win32 window: the same wait as the platform's
// default, but the window's messages pass IsDialogMessage first, so that Tab
// and the arrow keys move the focus also while a packer runs.
#include "app/win32/win32_api.h"

namespace morvel::win32 {

// Dispatches every message pending in this thread's queue; the window's
// go through IsDialogMessageW. A WM_QUIT is put back for the main loop.
void dispatchPending(HWND dialogWindow);

// Installs the pump hook for dialogWindow; an empty window restores the
// default hook.
void installDialogPump(HWND dialogWindow);

}  // namespace morvel::win32
