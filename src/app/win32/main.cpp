// Program start: one window, whose Load event runs before it is shown;
// closing it ends the program from inside its Unload handler. Files and
// folders named on the command line join the list as if dropped.
#include <ole2.h>

#include "app/win32/dpi.h"
#include "app/win32/program_start.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    // Drawn sharp at every monitor's scale instead of stretched by the
    // system (the manifest says so too; this serves where it is not read).
    morvel::win32::declareDpiAwareness();
    // Drops from the shell come through OLE.
    OleInitialize(nullptr);
    try {
        const wchar_t* commandLine = GetCommandLineW();
        return morvel::win32::runProgram(morvel::win32::fromWide(commandLine, wcslen(commandLine)), show);
    } catch (const morvel::Error& e) {
        const std::u16string text = e.source() + u": " + e.description();
        MessageBoxW(nullptr, morvel::win32::wide(text), L"Morvel", MB_ICONSTOP);
        return 1;
    }
}
