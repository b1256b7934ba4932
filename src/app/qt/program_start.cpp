#include "app/qt/program_start.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"

namespace morvel::qt {
namespace {

// A name as the shell gave it, made full like a dropped one; its bytes are
// the system's, so they go through the same code page as every other path.
std::u16string fullPath(const char* argument) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(argument, ec);
    return platform::fromAnsi(ec ? std::string(argument) : full.string());
}

}  // namespace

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
    for (int i = 1; i < argc; ++i) files.push_back(fullPath(argv[i]));
    if (!files.empty()) window.logic().lstFiles_OLEDragDrop(files);
    window.show();
    if (started) QTimer::singleShot(0, &window, [&window, &started] { started(window); });
    return QApplication::exec();
}

}  // namespace morvel::qt
