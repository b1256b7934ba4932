// A run in the Qt window (offscreen): the title names the file in progress
// and the launcher entry its share of the run, over a session bus of the
// test's own; a double click on Compress starts the run and does not stop
// it, as the logic tells by the system's double-click time.
#include <QDBusConnection>
#include <QApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "app/qt/launcher_entry.h"
#include "app/qt/qt_event_pump.h"
#include "log_reading.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::platform::fromAnsi;
using namespace morvel::testing;

namespace {

// A session bus of the test's own, started before the application so that
// the window finds it as the desktop's; none where dbus-daemon is missing.
struct PrivateBus {
    QString address;
    long pid = 0;
    PrivateBus() {
        FILE* out = ::popen("timeout 30 dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!out) return;
        char line[512] = {};
        if (std::fgets(line, sizeof line, out)) address = QString::fromLocal8Bit(line).trimmed();
        if (std::fgets(line, sizeof line, out)) pid = std::strtol(line, nullptr, 10);
        ::pclose(out);
        if (address.isEmpty() || pid <= 0) address.clear();
        else qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    }
    ~PrivateBus() {
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
};

PrivateBus* bus = nullptr;

}  // namespace

// The launcher entry's signals as a listener on the bus sees them.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    QStringList seen;  // "path uri progress visible"
public slots:
    void update(const QString& uri, const QVariantMap& properties, const QDBusMessage& message) {
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(message.path(), uri, QString::number(properties.value("progress").toDouble()),
                         properties.value("progress-visible").toBool() ? "shown" : "hidden");
    }
};

class RunProgressTest : public QObject {
    Q_OBJECT

    morvel::qt::QtEventPump pump_;
    std::unique_ptr<QTemporaryDir> dir_;
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> w_;
    int savedInterval_ = 0;
    fs::path a_, b_;

    QPushButton* button() { return w_->findChild<QPushButton*>("cmdCompress"); }
    QString log() { return QString::fromStdU16String(w_->controls().rtbLog.text()); }

private slots:
    void initTestCase() {
        pump_.install();
        savedInterval_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        doubles_ = {};
        w_ = makeWindow(doubles_);
        w_->controls().txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        w_->controls().cboCompression.setListIndex(0);
        w_->controls().cboSilence.setListIndex(0);
        a_ = fs::path(dir_->path().toStdString()) / "a.bin";
        b_ = fs::path(dir_->path().toStdString()) / "b.bin";
        writeFile(a_, std::string(30000, 'a'));
        writeFile(b_, std::string(30000, 'b'));
        w_->controls().lstFiles.addItems({fromAnsi(a_.string()), fromAnsi(b_.string())});
        w_->show();
    }

    void cleanup() {
        qunsetenv("FAKEUPX_SLEEP_MS");
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedInterval_);
        w_.reset();
    }

    // The title during the run names the file in progress; after it, the
    // program's own again.
    void titleNamesTheFileInProgress() {
        QCOMPARE(w_->windowTitle(), QString("Morvel"));
        QStringList titles;
        connect(w_.get(), &QWidget::windowTitleChanged, this, [&](const QString& t) { titles << t; });
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(titles, (QStringList{"Morvel - 1 of 2", "Morvel - 2 of 2", "Morvel"}));
        QCOMPARE(w_->windowTitle(), QString("Morvel"));
    }

    // The launcher entry hears of every file's start and end, once for each
    // share of the files done, and of the run's end; nothing where the
    // desktop names no session bus (the bus connection the window made
    // before is still open then). A signal the test sends after the run,
    // over the same connection, comes after all the window's.
    void launcherEntryOnTheSessionBus_data() {
        QTest::addColumn<bool>("busNamed");
        QTest::newRow("session bus named") << true;
        QTest::newRow("no session bus named") << false;
    }
    void launcherEntryOnTheSessionBus() {
        QFETCH(bool, busNamed);
        if (!bus || bus->address.isEmpty()) QSKIP("dbus-daemon is not installed or did not start: no test bus");
        QDBusConnection listening = QDBusConnection::connectToBus(bus->address, "listener");
        QVERIFY2(listening.isConnected(), qPrintable(listening.lastError().message()));
        LauncherListener listener;
        QVERIFY(listening.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", &listener,
                                  SLOT(update(QString, QVariantMap, QDBusMessage))));
        if (!busNamed) qputenv("DBUS_SESSION_BUS_ADDRESS", "");
        QTest::mouseClick(button(), Qt::LeftButton);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address.toLocal8Bit());
        QDBusMessage last = QDBusMessage::createSignal("/test", "com.canonical.Unity.LauncherEntry", "Update");
        last << QString("the test's last") << QVariantMap{};
        QVERIFY(QDBusConnection::sessionBus().send(last));
        const QString path = morvel::qt::LauncherEntry::kObjectPath, uri = morvel::qt::LauncherEntry::kAppUri;
        QStringList expected;
        if (busNamed) {
            expected = {path + " " + uri + " 0 shown", path + " " + uri + " 0.5 shown", path + " " + uri + " 1 shown",
                        path + " " + uri + " 0 hidden"};
        }
        expected << "/test the test's last 0 hidden";
        QTRY_VERIFY2_WITH_TIMEOUT(listener.seen.contains(expected.back()),
                                  qPrintable("waited for the test's last signal, had: " + listener.seen.join(", ")),
                                  10000);
        QCOMPARE(listener.seen, expected);
        QDBusConnection::disconnectFromBus("listener");
    }

    // The clicks of a double click reach the button as the system sends
    // them (press, release, press, double click, release; or Space pressed
    // and released twice), all queued before the window serves the first.
    // The run's first step is slow (here the title's change stands in for
    // a big file's backup), so the second click is handled long after the
    // double-click time; it is weighed by its event's time.
    void doubleClickOnCompress_data() {
        QTest::addColumn<bool>("bySpace");
        QTest::addColumn<int>("secondAfterMs");  // the second click's event time after the first's
        QTest::addColumn<bool>("stopped");
        QTest::newRow("double click") << false << 150 << false;
        QTest::newRow("Space twice") << true << 150 << false;
        QTest::newRow("second click after the double-click time") << false << 900 << true;
        QTest::newRow("second Space after the double-click time") << true << 900 << true;
    }
    void doubleClickOnCompress() {
        QFETCH(bool, bySpace);
        QFETCH(int, secondAfterMs);
        QFETCH(bool, stopped);
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
        qputenv("FAKEUPX_SLEEP_MS", "1000");
        bool slowed = false;
        connect(w_.get(), &QWidget::windowTitleChanged, this, [&] {
            if (std::exchange(slowed, true)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        });
        const QPointF at = QRectF(button()->rect()).center();
        const auto post = [&](QEvent::Type type, ulong time) {
            QInputEvent* event = nullptr;
            if (bySpace) {
                if (type == QEvent::MouseButtonDblClick) return;
                event = new QKeyEvent(type == QEvent::MouseButtonRelease ? QEvent::KeyRelease : QEvent::KeyPress,
                                      Qt::Key_Space, Qt::NoModifier, " ");
            } else {
                event = new QMouseEvent(type, at, button()->mapToGlobal(at), Qt::LeftButton,
                                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                        Qt::NoModifier);
            }
            event->setTimestamp(time);
            QCoreApplication::postEvent(button(), event);
        };
        const ulong first = 7000000, second = first + static_cast<ulong>(secondAfterMs);
        post(QEvent::MouseButtonPress, first - 50);
        post(QEvent::MouseButtonRelease, first);
        post(QEvent::MouseButtonPress, second - 50);
        post(QEvent::MouseButtonDblClick, second - 50);
        post(QEvent::MouseButtonRelease, second);
        QTRY_VERIFY2_WITH_TIMEOUT(log().contains("Finished all files"), "waited for the run to finish", 20000);
        QVERIFY2(slowed, "the run did not start");
        QCOMPARE(log().contains("Stop: the current file finishes"), stopped);
        QCOMPARE(log().contains("Stopped after " + QString::fromStdString(a_.string()) + ": 1 file not processed"),
                 stopped);
        QCOMPARE(isPacked(b_), !stopped);
        QCOMPARE(button()->text(), QString("Compress"));
    }
};

int main(int argc, char** argv) {
    PrivateBus privateBus;
    bus = &privateBus;
    QApplication app(argc, argv);
    RunProgressTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "run_progress_test.moc"
