#include "app/win32/program_start.h"

#include <shellapi.h>

#include <vector>

#include "app/win32/dialog_pump.h"
#include "common/scope_exit.h"

namespace morvel::win32 {
namespace {

// The command line's names after the program's own, made full like dropped
// ones.
std::vector<std::u16string> commandLineFiles(const std::u16string& commandLine) {
    std::vector<std::u16string> files;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(wide(commandLine), &count);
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
        files.push_back(fromWide(full));
    }
    LocalFree(arguments);
    return files;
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
    if (const auto files = commandLineFiles(commandLine); !files.empty()) window.logic().lstFiles_OLEDragDrop(files);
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
