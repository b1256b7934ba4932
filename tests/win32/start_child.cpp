// Test helper: starts the program exactly as WinMain does, with its own
// command line, then prints the rows of the file list, one a line, and the
// log's lines, each after "log: ", and ends at once, without the close that
// would save the settings.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

// First: it tames the Windows headers' macros.
#include "app/win32/win32_api.h"
#include "app/win32/program_start.h"
#include "platform/codepage.h"

#include <ole2.h>

int main() {
    OleInitialize(nullptr);
    const wchar_t* commandLine = GetCommandLineW();
    return morvel::win32::runProgram(
        morvel::win32::fromWide(commandLine, std::wcslen(commandLine)), SW_HIDE, [](morvel::win32::MainWindow& w) {
            const auto& list = w.controls().lstFiles;
            for (int i = 0; i < list.listCount(); ++i)
                std::printf("%s\n", morvel::platform::toAnsi(list.list(i)).c_str());
            const std::string log = morvel::platform::toAnsi(w.controls().rtbLog.text());
            // A line break is one character in the window's text, whichever.
            for (std::size_t at = 0; at < log.size();) {
                std::size_t end = log.find_first_of("\r\n", at);
                if (end == std::string::npos) end = log.size();
                std::printf("log: %s\n", log.substr(at, end - at).c_str());
                at = end + 1;
            }
            std::fflush(stdout);
            std::_Exit(0);
        });
}
