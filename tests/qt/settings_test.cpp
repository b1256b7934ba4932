// Settings restored at start and saved at close, through the real window.
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

#include "app/qt/main_window.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/program_folder.h"
#include "settings/modINIHandling.h"

namespace fs = std::filesystem;
using morvel::modINIHandling::ReadINI;
using morvel::modINIHandling::WriteINI;

namespace {

// Binary mode keeps "\r\n" as it stands in the file, which the line-ending check relies on. A file
// that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives one entry per text block, without the empty block left after the last line's end. An empty
// line before that one stays: the welcome text ends in "", so it counts as three lines, not two.
QStringList logTexts(QTextEdit* log) {
    QStringList lines;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
        if (!b.next().isValid() && b.text().isEmpty()) break;
        lines << b.text();
    }
    return lines;
}

// The document ends in an empty block, so the last logged line is the block before it. That line
// needs some text, as an empty block has no fragment to take a colour from. Red goes in the low
// byte and blue in bits 16 to 23, the order of morvel::clrRed: (255, 0, 0) gives 0x0000FF.
std::uint32_t lastLineColour(QTextEdit* log) {
    QTextBlock b = log->document()->lastBlock().previous();
    const QColor c = b.begin().fragment().charFormat().foreground().color();
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

}  // namespace

// A restart is played by destroying one window and starting another over the same temporary
// folder, so a value can only come back through Settings.ini. Tests set the file up or check it
// with WriteINI and ReadINI, which follow the program folder set in init().
class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Program ends asked for by the window since init(); close() checks that it rises by exactly
    // one.
    int ends_ = 0;

    QString folder() const { return dir_->path(); }
    fs::path settingsFile() const { return fs::path(folder().toStdString()) / "Settings.ini"; }

    // Builds the window and runs its load step without showing it. QFAIL in the message box
    // callback returns from the callback alone: the test is marked as failed, but the loading goes
    // on. The end of the program is only counted, so the test process lives on.
    std::unique_ptr<morvel::qt::MainWindow> start() {
        morvel::qt::DialogOverrides o;
        o.messageBox = [](const std::u16string& t, const std::u16string&, std::uint32_t) {
            QFAIL(qPrintable("unexpected message box: " + QString::fromStdU16String(t)));
        };
        o.endProgram = [this] { ++ends_; };
        auto w = std::make_unique<morvel::qt::MainWindow>(o);
        w->load();
        return w;
    }
    // Calls the unload handler directly, which saves the settings and asks for the program's end.
    // The window object survives this, so the caller still has to destroy it.
    void close(morvel::qt::MainWindow& w) {
        const int before = ends_;
        w.logic().Form_Unload();
        QCOMPARE(ends_, before + 1);
    }

private slots:
    // Runs before each test and each data row, so none sees another's Settings.ini. The folder
    // must be set before the first ReadINI, WriteINI or start(). The computer name becomes part of
    // a section name, here "Portable alpha".
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        morvel::platform::setProgramFolderForTesting(dir_->path().toStdU16String());
        morvel::platform::setComputerNameForTesting("alpha");
        ends_ = 0;
    }
    void cleanup() {
        morvel::platform::setProgramFolderForTesting(std::nullopt);
        morvel::platform::setComputerNameForTesting(std::nullopt);
    }

    void firstStartShowsTheDefaults() {
        auto w = start();
        const auto& c = w->controls();
        QCOMPARE(QString::fromStdU16String(c.txtUPXSource.text()), folder() + "/upx");
        QCOMPARE(c.chkPortable.value(), std::int16_t(0));
        QCOMPARE(c.chkSubfolders.value(), std::int16_t(0));
        QCOMPARE(c.chkBackups.value(), std::int16_t(0));
        QVERIFY(c.optCompress.value());
        QCOMPARE(QString::fromStdU16String(c.cboCompression.text()), QString("1"));
        QCOMPARE(QString::fromStdU16String(c.cboSilence.text()), QString("None (display all output)"));
        QCOMPARE(logTexts(w->findChild<QTextEdit*>("rtbLog")),
                 QStringList({"Welcome to Morvel - a UPX GUI by Brenlow",
                              "-------------------------------------------------", ""}));
        // Loading must not write the defaults back; the file first appears at the close.
        QVERIFY(!fs::exists(settingsFile()));

        close(*w);
        const std::string file = readFile(settingsFile());
        QCOMPARE(QString::fromStdU16String(ReadINI(u"General", u"Path", u"?")), folder() + "/upx");
        QCOMPARE(ReadINI(u"General", u"Compression", u"?"), std::u16string(u"True"));
        // The list index is saved, not the text shown: entry "1" is index 0.
        QCOMPARE(ReadINI(u"General", u"CompressionLevel", u"?"), std::u16string(u"0"));
        // The two fallbacks differ so that two missing keys cannot compare as equal.
        QCOMPARE(ReadINI(u"General", u"PortablePath", u"?"), ReadINI(u"General", u"Path", u"!"));
        QVERIFY(file.find("\r\n") != std::string::npos);
    }

    void everyControlSurvivesAClose() {
        {
            auto w = start();
            const auto& c = w->controls();
            c.txtUPXSource.setText(u"/opt/packer/upx");
            c.chkSubfolders.setValue(1);
            c.chkBackups.setValue(1);
            c.optTest.setValue(true);  // only "compress or not" is kept
            c.cboCompression.setListIndex(10);
            c.cboSilence.setListIndex(2);
            close(*w);
        }
        auto w = start();
        const auto& c = w->controls();
        QCOMPARE(c.txtUPXSource.text(), std::u16string(u"/opt/packer/upx"));
        QCOMPARE(c.chkSubfolders.value(), std::int16_t(1));
        QCOMPARE(c.chkBackups.value(), std::int16_t(1));
        // The four options are saved as one truth value, so Test counts as "not compress" and
        // comes back as Decompress.
        QVERIFY(c.optDecompress.value());
        QCOMPARE(c.cboCompression.listIndex(), std::int16_t(10));
        QCOMPARE(c.cboSilence.listIndex(), std::int16_t(2));
    }

    // Text that matches no entry has index -1, and only the index is saved. The typed words are
    // lost, and the next start shows an empty box rather than the default entry.
    void typedComboTextComesBackAsNoEntry() {
        {
            auto w = start();
            auto* combo = w->findChild<QComboBox*>("cboCompression");
            combo->lineEdit()->clear();
            QTest::keyClicks(combo->lineEdit(), "fastest please");
            QCOMPARE(w->controls().cboCompression.listIndex(), std::int16_t(-1));
            close(*w);
        }
        QCOMPARE(ReadINI(u"General", u"CompressionLevel", u"?"), std::u16string(u"-1"));
        auto w = start();
        QCOMPARE(w->controls().cboCompression.listIndex(), std::int16_t(-1));
        QCOMPARE(w->controls().cboCompression.text(), std::u16string());
    }

    void portableModeKeepsTheDrivePerComputer() {
        // On POSIX the "drive" is a path's first character, "/" for every
        // absolute path, so the path comes back whole on every computer.
        {
            auto w = start();
            w->controls().chkPortable.setValue(1);
            w->controls().txtUPXSource.setText(u"/media/stick/upx");
            close(*w);
        }
        // The path is split after its first character: "/" goes to this computer's own section,
        // and the rest to the section all computers share.
        QCOMPARE(ReadINI(u"Portable", u"PortablePath", u"?"), std::u16string(u"media/stick/upx"));
        QCOMPARE(ReadINI(u"Portable alpha", u"PortableDrive", u"?"), std::u16string(u"/"));
        {
            auto w = start();
            QCOMPARE(w->controls().txtUPXSource.text(), std::u16string(u"/media/stick/upx"));
        }
        // A computer without a section of its own yet gets the default drive.
        morvel::platform::setComputerNameForTesting("beta");
        WriteINI(u"Portable", u"PortablePath", u":\\Tools\\upx.exe");
        {
            auto w = start();
            QCOMPARE(w->controls().txtUPXSource.text(), std::u16string(u"/:\\Tools\\upx.exe"));
            // An empty path has no first character to split off, yet the drive is still saved as
            // "/".
            w->controls().txtUPXSource.setText(u"");
            close(*w);
        }
        QCOMPARE(ReadINI(u"Portable", u"PortablePath", u"?"), std::u16string(u""));
        QCOMPARE(ReadINI(u"Portable beta", u"PortableDrive", u"?"), std::u16string(u"/"));
        QCOMPARE(ReadINI(u"Portable alpha", u"PortableDrive", u"?"), std::u16string(u"/"));
        // Each computer's drive letter is its own.
        WriteINI(u"Portable beta", u"PortableDrive", u"E");
        WriteINI(u"Portable", u"PortablePath", u":\\upx\\upx.exe");
        auto w = start();
        QCOMPARE(w->controls().txtUPXSource.text(), std::u16string(u"E:\\upx\\upx.exe"));
    }

    // The third check state, 2, is treated differently in each direction. Loading takes it as
    // portable, so "portable/upx" gets the default drive "/" and wins over "/plain/upx". Saving
    // takes it as not portable, so the whole path lands in General and replaces "/plain/upx".
    void greyPortableStateReadsPortableAndSavesPlain() {
        WriteINI(u"General", u"Portable", u"2");
        WriteINI(u"General", u"Path", u"/plain/upx");
        WriteINI(u"Portable", u"PortablePath", u"portable/upx");
        {
            auto w = start();
            QCOMPARE(w->controls().chkPortable.value(), std::int16_t(2));
            QCOMPARE(w->controls().txtUPXSource.text(), std::u16string(u"/portable/upx"));
            close(*w);
        }
        QCOMPARE(ReadINI(u"General", u"Portable", u"?"), std::u16string(u"2"));
        QCOMPARE(ReadINI(u"General", u"Path", u"?"), std::u16string(u"/portable/upx"));
        QCOMPARE(ReadINI(u"General", u"PortablePath", u"?"), std::u16string(u"/portable/upx"));
        auto w = start();
        QCOMPARE(w->controls().chkPortable.value(), std::int16_t(2));
    }

    // The rows sit just outside what is accepted: -1 to 10 for the eleven compression entries, up
    // to 3 for the four silence entries, and 0 to 2 for a check box. 40000 is over the 16-bit
    // limit of 32767. An empty value is an error too, unlike a missing key, which gives the
    // default.
    void badValueIsNamedAndTheProgramStarts_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("level beyond the list") << "CompressionLevel" << "11";
        QTest::newRow("level below -1") << "CompressionLevel" << "-2";
        QTest::newRow("silence beyond the list") << "SilenceLevel" << "4";
        QTest::newRow("not a number") << "Backups" << "yes";
        QTest::newRow("empty") << "Subfolders" << "";
        QTest::newRow("check state 3") << "Backups" << "3";
        QTest::newRow("outside 16 bits") << "SilenceLevel" << "40000";
        QTest::newRow("portable not a number") << "Portable" << "on";
        QTest::newRow("compression not a truth") << "Compression" << "maybe";
    }
    void badValueIsNamedAndTheProgramStarts() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        WriteINI(u"General", key.toStdU16String(), value.toStdU16String());
        const std::string before = readFile(settingsFile());
        auto w = start();
        const QStringList lines = logTexts(w->findChild<QTextEdit*>("rtbLog"));
        // Three welcome lines and one error line. This check also guards the lines[3] reads below.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[3].contains(key));
        QVERIFY(lines[3].contains("\"" + value + "\""));
        QVERIFY(lines[3].contains("Settings.ini"));
        QVERIFY(lines[3].contains("General"));
        QCOMPARE(lastLineColour(w->findChild<QTextEdit*>("rtbLog")), morvel::clrRed);
        // The control keeps its created state; the file is untouched.
        const auto& c = w->controls();
        // After a bad value the box has no entry selected; it does not fall back to index 0, the
        // default for a missing key.
        if (key == "CompressionLevel") QCOMPARE(c.cboCompression.listIndex(), std::int16_t(-1));
        if (key == "SilenceLevel") QCOMPARE(c.cboSilence.listIndex(), std::int16_t(-1));
        if (key == "Backups") QCOMPARE(c.chkBackups.value(), std::int16_t(0));
        if (key == "Compression") QVERIFY(c.optCompress.value());
        QCOMPARE(readFile(settingsFile()), before);
    }

    // The separator is added even when the folder already ends in one, hence the double slash.
    // There is no close() here, as that would save into the root folder.
    void programFolderAtTheRoot() {
        morvel::platform::setProgramFolderForTesting(u"/");
        QCOMPARE(morvel::modINIHandling::SettingsPath(), std::u16string(u"//Settings.ini"));
        auto w = start();
        QCOMPARE(w->controls().txtUPXSource.text(), std::u16string(u"//upx"));
    }
};

// Supplies main() with the application object that widgets need before they are created.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
