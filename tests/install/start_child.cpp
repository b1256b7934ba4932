// Test helper: starts the program exactly as its main() does, command line
// and all, then prints the rows of the file list, one a line, and ends at
// once, without the close that would save the settings.
#include <cstdio>
#include <cstdlib>

#include "app/qt/program_start.h"
#include "platform/codepage.h"

int main(int argc, char** argv) {
    return morvel::qt::runProgram(argc, argv, [](morvel::qt::MainWindow& window) {
        const auto& list = window.controls().lstFiles;
        for (int i = 0; i < list.listCount(); ++i) std::printf("%s\n", morvel::platform::toAnsi(list.list(i)).c_str());
        std::fflush(stdout);
        std::_Exit(0);
    });
}
