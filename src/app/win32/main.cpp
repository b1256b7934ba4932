// Program start: one window, whose Load event runs before it is shown;
// closing it ends the program from inside its Unload handler.
#include <ole2.h>

#include "app/win32/dialog_pump.h"
#include "app/win32/main_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    // Drops from the shell come through OLE.
    OleInitialize(nullptr);
    try {
        morvel::win32::MainWindow window;
        window.quitOnDestroy(true);
        // The console capture keeps the window alive through this pump while
        // a packer runs.
        morvel::win32::installDialogPump(window.window());
        window.load();
        ShowWindow(window.window(), show);
        UpdateWindow(window.window());
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (IsDialogMessageW(window.window(), &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    } catch (const morvel::Error& e) {
        const std::u16string text = e.source() + u": " + e.description();
        MessageBoxW(nullptr, morvel::win32::wide(text), L"Morvel", MB_ICONSTOP);
        return 1;
    }
    return 0;
}
