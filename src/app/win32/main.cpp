// Program start: one window, whose Load event runs before it is shown;
// closing it ends the program from inside its Unload handler. Files and
// folders named on the command line join the list as if dropped.
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/win32/dialog_pump.h"
#include "app/win32/dpi.h"
#include "app/win32/main_window.h"

namespace {

// The command line's names after the program's own, made full like dropped
// ones.
std::vector<std::u16string> commandLineFiles() {
    std::vector<std::u16string> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return files;
    for (int i = 1; i < count; ++i) {
        std::wstring full(MAX_PATH, L'\0');
        DWORD n = GetFullPathNameW(arguments[i], static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n >= full.size()) {
            full.resize(n);
            n = GetFullPathNameW(arguments[i], static_cast<DWORD>(full.size()), full.data(), nullptr);
        }
        full.resize(n > 0 && n < full.size() ? n : 0);
        if (full.empty()) full = arguments[i];
        files.push_back(morvel::win32::fromWide(full));
    }
    LocalFree(arguments);
    return files;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    // Drawn sharp at every monitor's scale instead of stretched by the
    // system (the manifest says so too; this serves where it is not read).
    morvel::win32::declareDpiAwareness();
    // Drops from the shell come through OLE.
    OleInitialize(nullptr);
    try {
        morvel::win32::MainWindow window;
        window.quitOnDestroy(true);
        // The console capture keeps the window alive through this pump while
        // a packer runs.
        morvel::win32::installDialogPump(window.window());
        window.load();
        if (const auto files = commandLineFiles(); !files.empty()) window.logic().lstFiles_OLEDragDrop(files);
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
