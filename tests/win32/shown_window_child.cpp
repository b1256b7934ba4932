// Test helper: the program's window shown on the screen, for drops that
// come from outside the Windows programs, such as an X client's drag.
//
//   shown_window_child LIMIT_MS ROWS
//
// Prints "drop at X Y", the screen point in the middle of the file list,
// then serves the window until the list holds ROWS rows or LIMIT_MS has
// passed, prints the rows, one a line, and the log's lines, each after
// "log: ", and exits: 0 when the rows came, 3 when they did not in time.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

// First: it tames the Windows headers' macros.
#include "app/win32/win32_api.h"
#include "app/win32/main_window.h"
#include "platform/codepage.h"

#include <ole2.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: shown_window_child LIMIT_MS ROWS\n");
        return 2;
    }
    const ULONGLONG limit = std::strtoul(argv[1], nullptr, 10);
    const int rows = std::atoi(argv[2]);
    OleInitialize(nullptr);
    morvel::win32::MainWindow w;
    SetWindowPos(w.window(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    RECT list{};
    GetWindowRect(w.widgets().lstFiles, &list);
    std::printf("drop at %ld %ld\n", (list.left + list.right) / 2, (list.top + list.bottom) / 2);
    std::fflush(stdout);

    const auto& files = w.controls().lstFiles;
    const ULONGLONG until = GetTickCount64() + limit;
    while (files.listCount() < rows) {
        const ULONGLONG now = GetTickCount64();
        if (now >= until) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    for (int i = 0; i < files.listCount(); ++i) std::printf("%s\n", morvel::platform::toAnsi(files.list(i)).c_str());
    const std::string log = morvel::platform::toAnsi(w.controls().rtbLog.text());
    for (std::size_t at = 0; at < log.size();) {
        std::size_t end = log.find_first_of("\r\n", at);
        if (end == std::string::npos) end = log.size();
        std::printf("log: %s\n", log.substr(at, end - at).c_str());
        at = end + 1;
    }
    std::fflush(stdout);
    // No close: it would save the settings beside the program.
    std::_Exit(files.listCount() >= rows ? 0 : 3);
}
