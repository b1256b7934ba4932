// Packers that misbehave, through the real window (offscreen) with the
// stand-in's knobs: each run ends, the window keeps serving its events, the
// log says what happened, and the next run works as if nothing had been.
#include <sys/resource.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "app/qt/qt_event_pump.h"
#include "log_reading.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace fs = std::filesystem;
using morvel::clrGreen;
using morvel::clrRed;
using morvel::platform::fromAnsi;
using namespace morvel::testing;

namespace {

const char* const kKnobs[] = {"FAKEUPX_SLEEP_MS",      "FAKEUPX_WRITE_MB", "FAKEUPX_BINARY", "FAKEUPX_NO_NEWLINES",
                              "FAKEUPX_GRANDCHILD_MS", "FAKEUPX_SIGNAL",   "FAKEUPX_EXIT",   "FAKEUPX_STDERR"};

void clearKnobs() {
    for (const char* k : kKnobs) qunsetenv(k);
}

// "NAME=value NAME=value"
void setKnobs(const QString& knobs) {
    for (const QString& k : knobs.split(' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = k.indexOf('=');
        qputenv(k.left(eq).toUtf8().constData(), k.mid(eq + 1).toUtf8());
    }
}

QString joined(const std::vector<LogLine>& lines) {
    QString all;
    for (const auto& l : lines) all += l.text;
    return all;
}

// The printable ASCII bytes in order, as the binary knob writes them.
QString printableRun() {
    QString s;
    for (int c = 0x20; c < 0x7F; ++c) s += QChar(c);
    return s;
}

}  // namespace

class HostilePackerTest : public QObject {
    Q_OBJECT

    morvel::qt::QtEventPump pump_;
    std::unique_ptr<QTemporaryDir> dir_;
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> w_;
    int files_ = 0;

    QTextEdit* log() { return w_->findChild<QTextEdit*>("rtbLog"); }
    fs::path dir() const { return fs::path(dir_->path().toStdString()); }

    fs::path freshFile() {
        const fs::path p = dir() / ("file" + std::to_string(++files_) + ".bin");
        std::string bytes;
        for (int i = 0; i < 30000; ++i) bytes += static_cast<char>("hostile packers "[(i * files_) % 16]);
        writeFile(p, bytes);
        return p;
    }

    // Runs the list as it stands; the seconds the run took.
    double compress() {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(w_->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
        return t.elapsed() / 1000.0;
    }

    // The log from the start line of the latest run on.
    std::vector<LogLine> latestRun() {
        auto lines = logLines(log());
        std::size_t start = lines.size();
        while (start > 0 && !lines[start - 1].text.startsWith("Starting ")) --start;
        return {lines.begin() + static_cast<std::ptrdiff_t>(start > 0 ? start - 1 : 0), lines.end()};
    }

    // A plain run right after: the window works as before.
    void nextRunWorks() {
        clearKnobs();
        w_->controls().txtUPXSource.setText(fromAnsi(FAKEUPX_PATH));
        const fs::path file = freshFile();
        w_->controls().lstFiles.addItems({fromAnsi(file.string())});
        const std::size_t boxes = doubles_.messages.size();
        compress();
        QCOMPARE(doubles_.messages.size(), boxes);
        QVERIFY2(isPacked(file), "the next run did not pack its file");
        const auto lines = logLines(log());
        QCOMPARE(lines.back().text, QString("Finished all files"));
        const QString finished = "Finished " + QString::fromStdU16String(fromAnsi(file.string()));
        QCOMPARE(lines.at(lines.size() - 3).text, finished);
        QVERIFY(!lines.at(lines.size() - 4).text.startsWith("The packer ended"));
        QVERIFY(!w_->logic().console());
    }

private slots:
    void initTestCase() {
        pump_.install();
        // A crashing packer must not leave core files about.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }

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

    void misbehavingPacker_data() {
        QTest::addColumn<QString>("knobs");
        QTest::addColumn<QString>("endLine");   // red line before the finish line, if any
        QTest::addColumn<bool>("cut");          // output beyond what the log shows
        QTest::addColumn<QString>("contains");  // in the log's text, lines joined
        QTest::addColumn<double>("bound");      // seconds the run may take at most

        QTest::newRow("crashes (SIGSEGV)") << "FAKEUPX_SIGNAL=11" << "The packer ended with exit code 139" << false
                                           << "Packed 1 file." << 60.0;
        QTest::newRow("aborts (SIGABRT)") << "FAKEUPX_SIGNAL=6" << "The packer ended with exit code 134" << false
                                          << "Packed 1 file." << 60.0;
        QTest::newRow("killed (SIGKILL)") << "FAKEUPX_SIGNAL=9" << "The packer ended with exit code 137" << false
                                          << "Packed 1 file." << 60.0;
        QTest::newRow("exits 255") << "FAKEUPX_EXIT=255" << "The packer ended with exit code 255" << false
                                   << "Packed 1 file." << 60.0;
        QTest::newRow("exits 3") << "FAKEUPX_EXIT=3" << "The packer ended with exit code 3" << false
                                 << "Packed 1 file." << 60.0;
        QTest::newRow("its own error code 1") << "FAKEUPX_EXIT=1" << QString() << false << "Packed 1 file." << 60.0;
        QTest::newRow("its own warning code 2") << "FAKEUPX_EXIT=2" << QString() << false << "Packed 1 file." << 60.0;
        QTest::newRow("writes 100 MB") << "FAKEUPX_WRITE_MB=100" << QString() << true << "filler line 16000 " << 120.0;
        QTest::newRow("writes binary bytes and NULs")
            << "FAKEUPX_BINARY=1" << QString() << false << printableRun() << 60.0;
        QTest::newRow("writes no line breaks")
            << "FAKEUPX_NO_NEWLINES=300000" << QString() << false << "abcdefghijklmnopqrstuvwxyzabcdefgh" << 60.0;
        QTest::newRow("writes 2 MB without line breaks")
            << "FAKEUPX_NO_NEWLINES=2000000" << QString() << true << "xyzabcdefghijklmnopqrstuvwxyzabc" << 60.0;
        QTest::newRow("errors on stderr, exits 255")
            << "FAKEUPX_STDERR=1 FAKEUPX_EXIT=255" << "The packer ended with exit code 255" << false
            << "Packed 1 file." << 60.0;
        // The grandchild keeps the pipe open for 20 s after the packer ends;
        // the run must not wait for it.
        QTest::newRow("leaves a grandchild holding the pipe")
            << "FAKEUPX_GRANDCHILD_MS=20000" << QString() << false << "Packed 1 file." << 10.0;
        QTest::newRow("a grandchild, then a crash")
            << "FAKEUPX_GRANDCHILD_MS=20000 FAKEUPX_SIGNAL=15" << "The packer ended with exit code 143" << false
            << "Packed 1 file." << 10.0;
    }
    void misbehavingPacker() {
        QFETCH(QString, knobs);
        QFETCH(QString, endLine);
        QFETCH(bool, cut);
        QFETCH(QString, contains);
        QFETCH(double, bound);

        const fs::path file = freshFile();
        const QString name = QString::fromStdU16String(fromAnsi(file.string()));
        w_->controls().lstFiles.addItems({fromAnsi(file.string())});
        setKnobs(knobs);
        const double seconds = compress();
        QVERIFY2(seconds < bound, qPrintable(QString("the run took %1 s").arg(seconds)));
        QVERIFY(doubles_.messages.empty());
        QVERIFY(!w_->logic().console());

        const auto lines = latestRun();
        QCOMPARE(lines.back().text, QString("Finished all files"));
        // ... the finish line, its empty line, the closing line.
        const std::size_t finish = lines.size() - 3;
        QCOMPARE(lines.at(finish).text, "Finished " + name);
        QCOMPARE(lines.at(finish).colour, clrGreen);
        std::size_t before = finish;
        if (!endLine.isEmpty()) {
            QCOMPARE(lines.at(--before).text, endLine);
            QCOMPARE(lines.at(before).colour, clrRed);
        } else {
            QVERIFY2(!lines.at(before - 1).text.startsWith("The packer ended"), qPrintable(lines.at(before - 1).text));
        }
        const bool wasCut = lines.at(before - 1).text.startsWith("The rest of the packer's output (");
        QCOMPARE(wasCut, cut);
        if (cut) QCOMPARE(lines.at(before - 1).colour, clrRed);
        QVERIFY2(joined(lines).contains(contains), qPrintable("missing from the log: " + contains.left(80)));
        // What the log shows of one run stays within its limit.
        qint64 shown = 0;
        for (const auto& l : lines) shown += l.text.size();
        QVERIFY(shown < morvel::frmUPXGUI::kOutputShownPerRun + 10000);

        nextRunWorks();
    }

    void packerThatCannotRun_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");  // part of the message box's text
        QTest::addColumn<bool>("logged");      // the message also in the log, in red
        QTest::newRow("not executable") << "plain" << "An error occured while launching the process" << true;
        QTest::newRow("executable but not a program")
            << "garbage" << "An error occured while launching the process" << true;
        QTest::newRow("script without its interpreter")
            << "script" << "An error occured while launching the process" << true;
        QTest::newRow("a directory") << "folder" << "Cannot find the uxp.exe - cannot continue with compression."
                                     << false;
        QTest::newRow("a dangling link") << "dangling"
                                         << "Cannot find the uxp.exe - cannot continue with compression." << false;
    }
    void packerThatCannotRun() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(bool, logged);
        const fs::path packer = dir() / "upx";
        if (kind == "plain") {
            writeFile(packer, "not a program\n");
            fs::permissions(packer, fs::perms::owner_read | fs::perms::owner_write);
        } else if (kind == "garbage") {
            writeFile(packer, std::string("\x7f" "ELF but not really\n\0\1\2", 24));
            fs::permissions(packer, fs::perms::owner_all);
        } else if (kind == "script") {
            writeFile(packer, "#!/no/such/interpreter\necho hi\n");
            fs::permissions(packer, fs::perms::owner_all);
        } else if (kind == "folder") {
            fs::create_directory(packer);
        } else {
            fs::create_symlink(dir() / "nothing here", packer);
        }
        w_->controls().txtUPXSource.setText(fromAnsi(packer.string()));
        const fs::path a = freshFile(), b = freshFile();
        w_->controls().lstFiles.addItems({fromAnsi(a.string()), fromAnsi(b.string())});
        const auto before = logLines(log()).size();
        compress();

        QCOMPARE(doubles_.messages.size(), std::size_t(1));
        QVERIFY2(QString::fromStdU16String(doubles_.messages[0].text).contains(message),
                 qPrintable(QString::fromStdU16String(doubles_.messages[0].text)));
        const auto lines = logLines(log());
        if (logged) {
            // The start line and its empty line, then the error; no further row.
            QCOMPARE(lines.size(), before + 3);
            QCOMPARE(lines.back().text, QString::fromStdU16String(doubles_.messages[0].text));
            QCOMPARE(lines.back().colour, clrRed);
        } else {
            QCOMPARE(lines.size(), before);
        }
        QVERIFY(!isPacked(a));
        QVERIFY(!isPacked(b));
        QVERIFY(!w_->logic().console());

        nextRunWorks();
    }

    // A click and a drop posted while the packer sleeps are served at once,
    // inside the run; the run then ends as usual and the dropped row waits
    // for the next one.
    void windowServesInputWhileThePackerHangs() {
        const fs::path a = freshFile(), dropped = freshFile();
        w_->controls().lstFiles.addItems({fromAnsi(a.string())});
        QCheckBox* backups = w_->findChild<QCheckBox*>("chkBackups");
        QListWidget* list = w_->findChild<QListWidget*>("lstFiles");
        QMimeData mime;
        mime.setData("text/uri-list", "file://" + QByteArray::fromStdString(dropped.string()).toPercentEncoding("/"));

        QElapsedTimer clock;
        qint64 posted = -1, clicked = -1;
        bool runningAtClick = false;
        int rowsDuringRun = 0;
        bool runningAfterDrop = false;
        connect(backups, &QCheckBox::toggled, this, [&] {
            clicked = clock.elapsed();
            runningAtClick = w_->logic().console() != nullptr;
        });
        QTimer::singleShot(200, this, [&] {
            posted = clock.elapsed();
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
        clock.start();
        const double seconds = compress();

        QVERIFY2(seconds >= 1.5, "the packer did not hang");
        QVERIFY(posted >= 0);
        QVERIFY2(clicked >= posted, "the click was not served");
        QVERIFY2(clicked - posted < 1000, qPrintable(QString("the click took %1 ms").arg(clicked - posted)));
        QVERIFY(runningAtClick);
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
