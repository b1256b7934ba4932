// Helper of the close-during-a-run test: a real window whose program folder
// is argv[1] starts the packer argv[2] on the file argv[3] and is closed
// while the packer runs. Its Unload saves and ends the process; returning
// from main (exit code 3) would mean the run went on after the close.
#include <QApplication>
#include <QTimer>

#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"
#include "platform/program_folder.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    QApplication app(argc, argv);
    morvel::qt::QtEventPump pump;
    pump.install();
    morvel::platform::setProgramFolderForTesting(morvel::platform::fromAnsi(argv[1]));

    morvel::qt::MainWindow window;
    window.load();
    const auto& c = window.controls();
    c.txtUPXSource.setText(morvel::platform::fromAnsi(argv[2]));
    c.chkBackups.setValue(1);
    c.cboCompression.setListIndex(4);
    c.lstFiles.addItems({morvel::platform::fromAnsi(argv[3])});
    window.show();

    QTimer::singleShot(300, &window, [&window] { window.close(); });
    window.logic().cmdCompress_Click();
    return 3;
}
