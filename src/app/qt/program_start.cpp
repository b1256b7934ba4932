#include "app/qt/program_start.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"

namespace morvel::qt {

int runProgram(int argc, char** argv, const std::function<void(MainWindow&)>& started) {
    // Takes Qt's own options out of argc and argv.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvel"));

    // The console capture keeps the window alive through this pump while a
    // packer runs.
    QtEventPump pump;
    pump.install();

    MainWindow window;
    window.load();
    std::vector<std::u16string> files;
    // The names' bytes are the system's, so they go through the same code
    // page as every other path.
    for (int i = 1; i < argc; ++i) files.push_back(platform::fromAnsi(argv[i]));
    if (!files.empty()) window.logic().lstFiles_CommandLine(files);
    window.show();
    if (started) QTimer::singleShot(0, &window, [&window, &started] { started(window); });
    return QApplication::exec();
}

}  // namespace morvel::qt
