// Helper of the window tests: closes a real window, whose Unload ends the
// process. Prints "closing" before the close and would print more, and end
// with 3, if anything ran after it.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/qt/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    morvel::qt::MainWindow window;
    window.load();
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        std::printf("closing\n");  // buffered: the end must flush it
        window.close();
        std::printf("close returned\n");
    });
    QApplication::exec();
    std::printf("event loop returned\n");
    return 3;
}
