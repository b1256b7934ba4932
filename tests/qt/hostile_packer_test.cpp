// A packer that hangs, through the real window (offscreen): the window keeps
// serving its events inside the run. How the logic takes packers that
// misbehave is the logic tests' part (tests/logic/hostile_packer*).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "app/qt/qt_event_pump.h"
#include "capture/clsConsoleCapture.h"
#include "log_reading.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::platform::fromAnsi;
using namespace morvel::testing;

namespace {

const char* const kKnobs[] = {"FAKEUPX_SLEEP_MS",      "FAKEUPX_WRITE_MB", "FAKEUPX_BINARY", "FAKEUPX_NO_NEWLINES",
                              "FAKEUPX_GRANDCHILD_MS", "FAKEUPX_SIGNAL",   "FAKEUPX_EXIT",   "FAKEUPX_STDERR"};

void clearKnobs() {
    for (const char* k : kKnobs) qunsetenv(k);
}

}  // namespace

class HostilePackerTest : public QObject {
    Q_OBJECT

    morvel::qt::QtEventPump pump_;
    std::unique_ptr<QTemporaryDir> dir_;
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> w_;
    int files_ = 0;

    fs::path dir() const { return fs::path(dir_->path().toStdString()); }

    fs::path freshFile() {
        const fs::path p = dir() / ("file" + std::to_string(++files_) + ".bin");
        std::string bytes;
        for (int i = 0; i < 30000; ++i) bytes += static_cast<char>("hostile packers "[(i * files_) % 16]);
        writeFile(p, bytes);
        return p;
    }

    // Runs the list as it stands.
    void compress() { QTest::mouseClick(w_->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton); }

private slots:
    void initTestCase() { pump_.install(); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        doubles_ = {};
        w_ = makeWindow(doubles_);
        w_->controls().txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        w_->controls().cboCompression.setListIndex(0);
        w_->controls().cboSilence.setListIndex(0);
        clearKnobs();
    }

    void cleanup() {
        clearKnobs();
        w_.reset();
    }

    // A click and a drop posted while the packer sleeps are served at once,
    // inside the run; the run then ends as usual and the dropped row waits
    // for the next one.
    void stopFromTheButtonAndEsc_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("button") << false;
        QTest::newRow("Esc") << true;
    }

    // During a run the button reads "Stop"; two Stops, by click or by Esc,
    // end a packer that hangs, and the button reads "Compress" again.
    void stopFromTheButtonAndEsc() {
        QFETCH(bool, byEscape);
        const fs::path a = freshFile(), b = freshFile();
        w_->controls().lstFiles.addItems({fromAnsi(a.string()), fromAnsi(b.string())});
        w_->controls().cboCompression.setListIndex(0);
        w_->show();
        w_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w_.get()));
        auto* button = w_->findChild<QPushButton*>("cmdCompress");
        QStringList captions;
        QTimer stops;
        // A click within the double-click time after the start would be the
        // second click of a double click.
        stops.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300);
        connect(&stops, &QTimer::timeout, this, [&] {
            if (captions.size() == 2) return;
            captions << button->text();
            if (byEscape) QTest::keyClick(w_->findChild<QListWidget*>("lstFiles"), Qt::Key_Escape);
            else QTest::mouseClick(button, Qt::LeftButton);
        });
        // Should the Stops not work, the run is ended here all the same.
        bool overdue = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [&] {
            overdue = true;
            if (auto console = w_->logic().console()) {
                console->Terminate();
                console->Cancel();
            }
        });
        qputenv("FAKEUPX_WRITE_PAUSE_MS", "86400000");
        stops.start();
        deadline.start(20000);
        compress();
        qunsetenv("FAKEUPX_WRITE_PAUSE_MS");
        stops.stop();
        deadline.stop();

        QVERIFY2(!overdue, "the Stops did not end the run within 20 s");
        QCOMPARE(captions, (QStringList{"Stop", "Stop"}));
        QCOMPARE(button->text(), QString("Compress"));
        const QString log = QString::fromStdU16String(w_->controls().rtbLog.text());
        QVERIFY2(log.contains("Stopped " + QString::fromStdString(a.string()) + ": its packer was ended; 1 file not processed"),
                 qPrintable(log.right(500)));
    }

    // After a run each row shows its result: an icon before its text and
    // the result as its tool tip; the text stays the file's name.
    void rowsShowTheirResults() {
        const fs::path a = freshFile(), gone = dir() / "gone.bin";
        w_->controls().lstFiles.addItems({fromAnsi(a.string()), fromAnsi(gone.string())});
        w_->controls().cboCompression.setListIndex(0);
        compress();
        auto* list = w_->findChild<QListWidget*>("lstFiles");
        QCOMPARE(list->item(0)->text(), QString::fromStdString(a.string()));
        QVERIFY(list->item(0)->toolTip().startsWith("Done: 30000 bytes before, "));
        QCOMPARE(list->item(1)->toolTip(), QString("Skipped: file not found"));
        QVERIFY(!list->item(0)->icon().isNull());
        QVERIFY(!list->item(1)->icon().isNull());
        const QImage done = list->item(0)->icon().pixmap(16, 16).toImage();
        const QImage skipped = list->item(1)->icon().pixmap(16, 16).toImage();
        QVERIFY2(done.pixelColor(3, 8) != skipped.pixelColor(3, 8), "the two results look the same");
    }

    void windowServesInputWhileThePackerHangs() {
        const fs::path a = freshFile(), dropped = freshFile();
        w_->controls().lstFiles.addItems({fromAnsi(a.string())});
        QCheckBox* backups = w_->findChild<QCheckBox*>("chkBackups");
        QListWidget* list = w_->findChild<QListWidget*>("lstFiles");
        QMimeData mime;
        mime.setData("text/uri-list", "file://" + QByteArray::fromStdString(dropped.string()).toPercentEncoding("/"));

        bool posted = false, clicked = false;
        bool runningAtClick = false;
        int rowsDuringRun = 0;
        bool runningAfterDrop = false;
        connect(backups, &QCheckBox::toggled, this, [&] {
            clicked = true;
            runningAtClick = w_->logic().console() != nullptr;
        });
        QTimer::singleShot(200, this, [&] {
            posted = true;
            const QPointF at(6, backups->height() / 2);
            QCoreApplication::postEvent(backups, new QMouseEvent(QEvent::MouseButtonPress, at, backups->mapToGlobal(at),
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(backups, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                                 backups->mapToGlobal(at), Qt::LeftButton,
                                                                 Qt::NoButton, Qt::NoModifier));
            const QPoint p(20, 20);
            QCoreApplication::postEvent(list->viewport(),
                                        new QDragEnterEvent(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(list->viewport(),
                                        new QDragMoveEvent(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(list->viewport(), new QDropEvent(QPointF(p), Qt::CopyAction, &mime,
                                                                         Qt::LeftButton, Qt::NoModifier));
        });
        QTimer::singleShot(700, this, [&] {
            rowsDuringRun = w_->controls().lstFiles.listCount();
            runningAfterDrop = w_->logic().console() != nullptr;
        });
        qputenv("FAKEUPX_SLEEP_MS", "1500");
        compress();

        // Served while the packer hung: how fast goes to bench/response_bench.
        QVERIFY(posted);
        QVERIFY2(clicked, "the click was not served");
        QVERIFY2(runningAtClick, "the click was served only after the run");
        QVERIFY(backups->isChecked());
        QCOMPARE(rowsDuringRun, 2);
        QVERIFY(runningAfterDrop);
        QVERIFY(isPacked(a));
        QVERIFY2(!isPacked(dropped), "a row dropped during the run was processed by it");

        // The backups box clicked during the run counts from the next run on.
        clearKnobs();
        compress();
        QVERIFY(isPacked(dropped));
        QVERIFY(fs::exists(dropped.string() + ".bak"));
        QVERIFY(doubles_.messages.empty());
    }
};

QTEST_MAIN(HostilePackerTest)
#include "hostile_packer_test.moc"
