// The window's events reaching the logic: Load before the first show, the
// browse button, the Compress button, and the close that ends the program.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include "platform/program_folder.h"
#include "window_fixture.h"

using morvel::testing::WindowDoubles;

namespace {

QString settingsFile() {
    return QString::fromStdU16String(morvel::platform::programFolder()) + QStringLiteral("/Settings.ini");
}

}  // namespace

class WindowEventsTest : public QObject {
    Q_OBJECT

private slots:
    // This program sits in a folder of its own, so the settings it loads
    // and saves are its own too.
    void init() {
        QFile::remove(settingsFile());
        doubles_ = {};
        window_ = morvel::testing::makeWindow(doubles_);
    }
    void cleanup() {
        window_.reset();
        QFile::remove(settingsFile());
    }

    void loadRunsBeforeShow();
    void browse_data();
    void browse();
    void compressChecksThePackerFirst();
    void typedSilenceTextAtCompress_data();
    void typedSilenceTextAtCompress();
    void closeSavesAndEnds();
    void closeEndsTheProcessAtOnce();

private:
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
};

void WindowEventsTest::loadRunsBeforeShow() {
    const auto& c = window_->controls();
    QCOMPARE(c.rtbLog.textLength(), std::int64_t(0));
    window_->load();
    QVERIFY(!window_->isVisible());
    QVERIFY(c.rtbLog.textLength() > 0);  // the welcome lines
    QVERIFY(!c.txtUPXSource.text().empty());
    QVERIFY(doubles_.messages.empty());
    const std::int64_t afterLoad = c.rtbLog.textLength();
    window_->load();  // once only
    QCOMPARE(c.rtbLog.textLength(), afterLoad);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowEventsTest::browse_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("answers");  // "" is a cancel
    QTest::addColumn<QStringList>("after");    // the packer path after each answer
    QTest::newRow("choose") << "" << QStringList{"/usr/bin/upx"} << QStringList{"/usr/bin/upx"};
    QTest::newRow("cancel keeps the loaded path")
        << "/from/settings/upx" << QStringList{""} << QStringList{"/from/settings/upx"};
    QTest::newRow("choose, then cancel")
        << "" << QStringList{"/first/upx", ""} << QStringList{"/first/upx", "/first/upx"};
    QTest::newRow("choose twice") << "/old/upx" << QStringList{"/a/upx", "/b/upx"} << QStringList{"/a/upx", "/b/upx"};
    QTest::newRow("no check of the name")
        << "" << QStringList{"/does/not/exist/packer.bin"} << QStringList{"/does/not/exist/packer.bin"};
    QTest::newRow("spaces and accents")
        << "" << QStringList{QString::fromUtf8("/home/é x/upx ")} << QStringList{QString::fromUtf8("/home/é x/upx ")};
}

// The "..." button opens the file dialog with the packer filter and all
// files; a chosen
// name becomes the packer path as it is, a cancel changes nothing.
void WindowEventsTest::browse() {
    QFETCH(QString, before);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, after);
    window_->controls().txtUPXSource.setText(before.toStdU16String());
    auto* button = window_->findChild<QPushButton*>("cmdUPXSourceBrowse");
    auto* path = window_->findChild<QLineEdit*>("txtUPXSource");
    for (int i = 0; i < answers.size(); ++i) {
        doubles_.openAnswer = answers[i].toStdU16String();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(path->text(), after[i]);
    }
    QCOMPARE(int(doubles_.openFilters.size()), answers.size());
    for (const auto& filter : doubles_.openFilters)
        QCOMPARE(filter, std::u16string(u"All UPX Executables|upx|All Files|*"));
    QVERIFY(doubles_.messages.empty());
}

// Compress with a packer path that names nothing stops at the message box.
void WindowEventsTest::compressChecksThePackerFirst() {
    window_->controls().txtUPXSource.setText(u"/nonexistent/folder/upx");
    QTest::mouseClick(window_->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
    QCOMPARE(doubles_.messages.size(), size_t(1));
    QCOMPARE(doubles_.messages[0].text, std::u16string(u"Cannot find the uxp.exe - cannot continue with compression."));
    QCOMPARE(doubles_.messages[0].title, std::u16string(u"Error!"));
    QCOMPARE(doubles_.messages[0].style, std::uint32_t(0x10));
    QCOMPARE(window_->controls().rtbLog.textLength(), std::int64_t(0));
    QCOMPARE(doubles_.programEnds, 0);
}

void WindowEventsTest::typedSilenceTextAtCompress_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selected");  // the box's entry afterwards; -1: none
    QTest::addColumn<bool>("refused");
    QTest::newRow("names an entry") << "error (silence errors)" << 2 << false;
    QTest::newRow("names none") << "quiet" << -1 << true;
}

// Text typed into the silence box reaches the run: text that names an
// entry selects it, any other starts no run and asks for a level from the
// list, in the log.
void WindowEventsTest::typedSilenceTextAtCompress() {
    QFETCH(QString, typed);
    QFETCH(int, selected);
    QFETCH(bool, refused);
    window_->load();
    const auto& c = window_->controls();
    // Any file will do: the list is empty, so no packer runs.
    c.txtUPXSource.setText(QCoreApplication::applicationFilePath().toStdU16String());
    auto* widget = window_->findChild<QComboBox*>("cboSilence");
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    widget->setFocus();
    widget->lineEdit()->selectAll();
    QTest::keyClicks(widget, typed);
    QCOMPARE(c.cboSilence.listIndex(), std::int16_t(-1));
    QCOMPARE(QString::fromStdU16String(c.cboSilence.text()), typed);
    QTest::mouseClick(window_->findChild<QPushButton*>("cmdCompress"), Qt::LeftButton);
    QCOMPARE(c.cboSilence.listIndex(), std::int16_t(selected));
    const QString log = QString::fromStdU16String(c.rtbLog.text());
    const QString refusal = "The silence level \"" + typed + "\" is not one of the list - choose a level from the list";
    QVERIFY2(log.contains(refusal) == refused, qPrintable(log));
    QVERIFY(doubles_.messages.empty());
}

// Closing saves the settings, then ends the program; nothing refuses it.
void WindowEventsTest::closeSavesAndEnds() {
    window_->load();
    window_->show();
    window_->controls().txtUPXSource.setText(u"/chosen/upx");
    QVERIFY(window_->close());
    QCOMPARE(doubles_.programEnds, 1);
    QVERIFY(!window_->isVisible());
    QFile saved(settingsFile());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("/chosen/upx"));
}

// With the real program end, the process is gone inside the close: no
// later line of the program runs.
void WindowEventsTest::closeEndsTheProcessAtOnce() {
    QProcess child;
    child.setProgram(QStringLiteral(CLOSE_CHILD));
    child.start();
    QVERIFY2(child.waitForFinished(30000), "the closed window's process did not end within 30 s");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray out = child.readAllStandardOutput();
    QVERIFY2(out == "closing\n", out.constData());
}

QTEST_MAIN(WindowEventsTest)
#include "window_events_test.moc"
