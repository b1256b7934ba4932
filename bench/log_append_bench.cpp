// Cost of one log line through the window's AddLog as the log grows to
// 100,000 lines: hidden, and shown with the event loop run between chunks
// as during a packer run (so the log is laid out and painted).
#include <QApplication>
#include <QElapsedTimer>
#include <QTextEdit>
#include <cstdio>
#include <string>

#include "app/frmUPXGUI.h"
#include "app/qt/main_window.h"

namespace {

void fill(morvel::qt::MainWindow& window, bool pumpBetweenChunks, const char* title) {
    constexpr int kLines = 100000;
    constexpr int kBlock = 10000;
    constexpr int kLinesPerChunk = 40;  // a 4096-byte output chunk holds about this many
    const std::uint32_t colours[] = {morvel::clrWhite, morvel::clrGreen, morvel::clrRed};
    std::printf("%s\n  lines so far   us per line\n", title);
    QElapsedTimer total;
    total.start();
    QElapsedTimer block;
    block.start();
    for (int i = 1; i <= kLines; ++i) {
        const std::string number = std::to_string(i);
        window.logic().AddLog(u"packed     123456 ->      65432   53.01%   linux/amd64   file-" +
                                  std::u16string(number.begin(), number.end()),
                              colours[i % 3]);
        if (pumpBetweenChunks && i % kLinesPerChunk == 0) QCoreApplication::processEvents();
        if (i % kBlock == 0) {
            std::printf("  %12d   %11.1f\n", i, block.nsecsElapsed() / 1e3 / kBlock);
            block.restart();
        }
    }
    std::printf("  all %d lines: %.2f s\n\n", kLines, total.nsecsElapsed() / 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    {
        morvel::qt::MainWindow hidden;
        fill(hidden, false, "AddLog, window hidden");
    }
    {
        morvel::qt::MainWindow shown;
        shown.show();
        QCoreApplication::processEvents();
        fill(shown, true, "AddLog, window shown, events run every 40 lines");
    }
    return 0;
}
