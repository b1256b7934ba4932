// Test helper: starts the program exactly as its main() does, command line
// and all, then prints the rows of the file list, one a line, and the log's
// lines to stderr, each after "log: ", and ends at once, without the close
// that would save the settings.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/qt/program_start.h"
#include "platform/codepage.h"

int main(int argc, char** argv) {
    return morvel::qt::runProgram(argc, argv, [](morvel::qt::MainWindow& window) {
        const auto& list = window.controls().lstFiles;
        for (int i = 0; i < list.listCount(); ++i) std::printf("%s\n", morvel::platform::toAnsi(list.list(i)).c_str());
        std::fflush(stdout);
        const std::string log = morvel::platform::toAnsi(window.controls().rtbLog.text());
        // A line break is one character in the window's text, whichever.
        for (std::size_t at = 0; at < log.size();) {
            std::size_t end = log.find_first_of("\r\n", at);
            if (end == std::string::npos) end = log.size();
            std::fprintf(stderr, "log: %s\n", log.substr(at, end - at).c_str());
            at = end + 1;
        }
        std::fflush(stderr);
        std::_Exit(0);
    });
}
