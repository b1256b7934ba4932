// Program start: one window, whose Load event runs before it is shown;
// closing it ends the program from inside its Unload handler.
#include <QApplication>

#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvel"));

    // The console capture keeps the window alive through this pump while a
    // packer runs.
    morvel::qt::QtEventPump pump;
    pump.install();

    morvel::qt::MainWindow window;
    window.load();
    window.show();
    return QApplication::exec();
}
