// A drop of 100,000 files in 1,000 folders on the file list (subfolders
// on), against `find DIR -type f` on the same tree.
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/qt/main_window.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const fs::path root = fs::temp_directory_path() / "morvel-drop-bench";
    fs::remove_all(root);
    for (int g = 0; g < 10; ++g)
        for (int d = 0; d < 100; ++d) {
            const fs::path folder = root / ("group" + std::to_string(g)) / ("folder" + std::to_string(d));
            fs::create_directories(folder);
            for (int f = 0; f < 100; ++f) std::ofstream(folder / ("file" + std::to_string(f) + ".exe"));
        }

    double bestDrop = 1e9, bestFind = 1e9;
    int rows = 0;
    for (int round = 0; round < 5; ++round) {
        morvel::qt::MainWindow w;
        w.controls().chkSubfolders.setValue(1);
        w.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        w.logic().lstFiles_OLEDragDrop({morvel::platform::fromAnsi(root.string())});
        QApplication::processEvents();  // the list shows its new rows
        bestDrop = std::min(bestDrop, t.nsecsElapsed() / 1e9);
        rows = w.controls().lstFiles.listCount();

        t.start();
        std::system(("find " + root.string() + " -type f > /dev/null").c_str());
        bestFind = std::min(bestFind, t.nsecsElapsed() / 1e9);
    }
    std::printf("drop of %d files: %.3f s; find -type f: %.3f s; ratio %.2f (goal <= 2)\n", rows, bestDrop, bestFind,
                bestDrop / bestFind);
    fs::remove_all(root);
}
