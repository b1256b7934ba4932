#pragma once
// The program's start, shared by WinMain and the tests that start the
// program as the shell would.
#include <functional>
#include <string>

// First: it tames the Windows headers' macros.
#include "app/win32/win32_api.h"
#include "app/win32/main_window.h"

namespace morvel::win32 {

// Makes the window and runs its Load event; the files and folders named on
// commandLine after the program's own name (in the form GetCommandLineW
// gives) then join the list (frmUPXGUI::lstFiles_CommandLine), in their
// order; then the window is shown and the message loop runs. started, when
// given, runs from the message loop once the window is up. Returns when the window has been
// destroyed; closing it ends the program without returning. Throws
// morvel::Error when the window cannot be made. OLE must be initialised on
// this thread.
int runProgram(const std::u16string& commandLine, int show, const std::function<void(MainWindow&)>& started = {});

}  // namespace morvel::win32
