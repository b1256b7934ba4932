#pragma once
// The program's start, shared by main() and the tests that start the
// program as a user or a file manager would.
#include <functional>

#include "app/qt/main_window.h"

namespace morvel::qt {

// Makes the application from argc/argv, the window and its Load event; the
// files and folders named on the command line (what Qt leaves of it) then
// join the list (frmUPXGUI::lstFiles_CommandLine), in their order; then the
// window is shown and the event loop runs. started, when given, runs from
// the event loop once the window is up. Returns the event loop's result; closing the
// window ends the program without returning.
int runProgram(int argc, char** argv, const std::function<void(MainWindow&)>& started = {});

}  // namespace morvel::qt
