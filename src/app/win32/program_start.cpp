#include "app/win32/program_start.h"

#include <shellapi.h>

#include <vector>

#include "app/win32/dialog_pump.h"
#include "common/scope_exit.h"

namespace morvel::win32 {
namespace {

// The command line's names after the program's own, as the shell gave
// them.
std::vector<std::u16string> commandLineNames(const std::u16string& commandLine) {
    std::vector<std::u16string> names;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(wide(commandLine), &count);
    if (arguments == nullptr) return names;
    for (int i = 1; i < count; ++i) names.push_back(fromWide(arguments[i], wcslen(arguments[i])));
    LocalFree(arguments);
    return names;
}

// Posted to the thread once the window is up, for started.
constexpr UINT kStarted = WM_APP + 1;

}  // namespace

int runProgram(const std::u16string& commandLine, int show, const std::function<void(MainWindow&)>& started) {
    MainWindow window;
    window.quitOnDestroy(true);
    // The console capture keeps the window alive through this pump while a
    // packer runs.
    installDialogPump(window.window());
    const ScopeExit pumpRemoved([] { installDialogPump(nullptr); });
    window.load();
    if (const auto names = commandLineNames(commandLine); !names.empty()) window.logic().lstFiles_CommandLine(names);
    ShowWindow(window.window(), show);
    UpdateWindow(window.window());
    if (started) PostThreadMessageW(GetCurrentThreadId(), kStarted, 0, 0);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kStarted) {
            started(window);
            continue;
        }
        if (IsDialogMessageW(window.window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace morvel::win32
