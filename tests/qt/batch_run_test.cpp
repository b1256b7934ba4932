// The Compress button end to end: the real window (offscreen), the stand-in
// packer, real files.
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"

using morvel::clrGreen;
using morvel::clrRed;
using morvel::clrWhite;
namespace fs = std::filesystem;

namespace {

// One block of the log as these tests compare it, with the colour in the same layout as the clr
// constants so that both can go straight into QCOMPARE.
struct LogLine {
    QString text;
    std::uint32_t colour;  // 0x00BBGGRR; 0xFFFFFFFF when a line mixes colours
    bool centred;
};

// Red lands in the lowest byte, so a pure red QColor gives 0x000000FF and a pure blue one
// 0x00FF0000.
std::uint32_t bgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Walks the document block by block, one LogLine per block. An empty block has no fragments, so
// its colour comes from the block's own character format; otherwise the first fragment's colour
// replaces that.
std::vector<LogLine> logLines(QTextEdit* log) {
    std::vector<LogLine> lines;
    for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next()) {
        // Only an empty last block is dropped. Empty blocks in between are kept, since the log's
        // layout is checked line by line, and a last line with no break after it still counts.
        if (!b.next().isValid() && b.text().isEmpty()) break;  // the block after the last break
        std::uint32_t colour = bgr(b.charFormat().foreground().color());
        bool first = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // bgr never sets the top byte, so once a line is marked 0xFFFFFFFF no later fragment
            // can match it and the mark stays.
            const std::uint32_t c = bgr(it.fragment().charFormat().foreground().color());
            if (first) colour = c;
            else if (c != colour) colour = 0xFFFFFFFF;
            first = false;
        }
        lines.push_back({b.text(), colour, (b.blockFormat().alignment() & Qt::AlignHCenter) != 0});
    }
    return lines;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an exception.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next step reads it.
void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Repeatable text with a period of 19 bytes. The literal has 19 characters, so the remainder never
// reaches its terminating null. With seed 7 the indices run 0, 7, 14, 2 and the text starts
// "mpir".
std::string sample(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>("morvel packs files "[(i * seed) % 19]);
    return s;
}

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

// Each test function and each data row gets a new folder, two new files and a new window from
// init. A test fills the controls, clicks Compress, and once the click returns checks the files,
// the log and the recorded message boxes.
class BatchRunTest : public QObject {
    Q_OBJECT

    struct Box {
        QString text, title;
        std::uint32_t style;
    };

    // Window events are served during a run, as in the program.
    morvel::qt::QtEventPump pump_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<morvel::qt::MainWindow> w_;
    std::vector<Box> boxes_;
    fs::path a_, b_;
    // The contents before packing, against which backups, restored files and untouched files are
    // compared.
    std::string aBytes_, bBytes_;

    // Widgets are found by object name; findChild returns null if the window no longer uses that
    // name.
    QTextEdit* log() { return w_->findChild<QTextEdit*>("rtbLog"); }
    QPushButton* compress() { return w_->findChild<QPushButton*>("cmdCompress"); }
    fs::path dir() const { return fs::path(dir_->path().toStdString()); }
    // Puts rows straight into the list control, without going through the drop handler.
    void addRows(std::vector<fs::path> rows) {
        std::vector<std::u16string> texts;
        for (const auto& r : rows) texts.push_back(morvel::platform::fromAnsi(r.string()));
        w_->controls().lstFiles.addItems(texts);
    }
    // The first two values are list positions, not switches: level 8 appears as -9 on the command
    // line and level 0 as -1.
    void setOptions(std::int16_t level, std::int16_t silence, std::int16_t backups) {
        w_->controls().cboCompression.setListIndex(level);
        w_->controls().cboSilence.setListIndex(silence);
        w_->controls().chkBackups.setValue(backups);
    }

private slots:
    // Runs once, before the first window exists. The tests that click or drop during a run rely on
    // it, because their timers must fire while the click is still being handled.
    void initTestCase() { pump_.install(); }

    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        boxes_.clear();
        morvel::qt::DialogOverrides o;
        // Records the box instead of showing it, so a run that reports an error goes on without
        // anyone to answer it.
        o.messageBox = [this](const std::u16string& t, const std::u16string& title, std::uint32_t s) {
            boxes_.push_back({QString::fromStdU16String(t), QString::fromStdU16String(title), s});
        };
        // Does nothing, so a window that asks to end the program does not take the test process
        // with it.
        o.endProgram = [] {};
        w_ = std::make_unique<morvel::qt::MainWindow>(o);
        w_->controls().txtUPXSource.setText(morvel::platform::fromAnsi(FAKEUPX_PATH));
        // The space in the name makes the quotes around the path in the command line matter.
        a_ = dir() / "first file.bin";
        b_ = dir() / "second.bin";
        aBytes_ = sample(20000, 7);
        bBytes_ = sample(50000, 3);
        writeFile(a_, aBytes_);
        writeFile(b_, bBytes_);
        // Variables set by an earlier test would otherwise still be in this process's environment
        // and reach the packer.
        qunsetenv("FAKEUPX_SLEEP_MS");
        qunsetenv("FAKEUPX_EXIT");
    }

    // The window goes while the folder and the box list its callback writes to still exist.
    void cleanup() { w_.reset(); }

    void compressesEveryRowWithBackupsAndLogsInOrder() {
        setOptions(8, 0, 1);
        // Placed between two real files, to show that a missing one is logged and the run carries
        // on to the next row.
        const fs::path missing = dir() / "gone.bin";
        addRows({a_, missing, b_});
        QTest::mouseClick(compress(), Qt::LeftButton);

        QVERIFY(boxes_.empty());
        QCOMPARE(readFile(a_.string() + ".bak"), aBytes_);
        QCOMPARE(readFile(b_.string() + ".bak"), bBytes_);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // check.
        QVERIFY(readFile(a_).rfind("MVPK\x01", 0) == 0);
        QVERIFY(readFile(b_).rfind("MVPK\x01", 0) == 0);
        QVERIFY(!fs::exists(missing.string() + ".bak"));
        QCOMPARE(w_->controls().lstFiles.listIndex(), 2);
        QVERIFY(!w_->logic().console());

        const auto lines = logLines(log());
        const QString cmd = QString(FAKEUPX_PATH) + " -9 ";
        // Start line and its empty line, the packer's report, the finish line
        // and its empty line, per file.
        std::size_t i = 0;
        // i is a cursor through the log; the last check on each line moves it on. A missing file
        // takes one line, with no empty line after it.
        for (const fs::path& f : {a_, missing, b_}) {
            if (f == missing) {
                QCOMPARE(lines.at(i).text, "File not found: " + q(missing));
                QCOMPARE(lines.at(i++).colour, clrRed);
                continue;
            }
            QCOMPARE(lines.at(i).text, "Starting " + cmd + "\"" + q(f) + "\"");
            QCOMPARE(lines.at(i++).colour, clrWhite);
            QCOMPARE(lines.at(i++).text, QString());
            const std::size_t report = i;
            while (!lines.at(i).text.startsWith("Finished ")) ++i;
            QVERIFY2(i - report >= 8, "the packer's report is missing");
            QCOMPARE(lines.at(report).text, QString("Morvel test stand-in packer 1.0 - NOT the real UPX"));
            // The first four lines of the report are green and the rest white.
            for (std::size_t k = 0; k < i - report; ++k)
                QCOMPARE(lines.at(report + k).colour, k < 4 ? clrGreen : clrWhite);
            QCOMPARE(lines.at(i).text, "Finished " + q(f));
            QCOMPARE(lines.at(i++).colour, clrGreen);
            QCOMPARE(lines.at(i++).text, QString());
        }
        QCOMPARE(lines.at(i).text, QString("Finished all files"));
        QCOMPARE(lines.at(i++).colour, clrRed);
        // The cursor must have used up the log, so an extra line anywhere fails the test.
        QCOMPARE(i, lines.size());
        for (const auto& l : lines) QVERIFY(l.centred);

        // And back: decompression restores both files byte for byte.
        w_->controls().optDecompress.setValue(true);
        // Same rows, now with backups off, so the second run does not replace the .bak files.
        setOptions(8, 2, 0);
        QTest::mouseClick(compress(), Qt::LeftButton);
        QCOMPARE(readFile(a_), aBytes_);
        QCOMPARE(readFile(b_), bBytes_);
    }

    void backupsOnlyInStateOne_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("off") << 0;
        QTest::newRow("grey") << 2;
    }
    // Checks that the file was packed as well, since a missing backup would prove nothing if the
    // run had not happened.
    void backupsOnlyInStateOne() {
        QFETCH(int, state);
        setOptions(0, 0, static_cast<std::int16_t>(state));
        addRows({a_});
        QTest::mouseClick(compress(), Qt::LeftButton);
        QVERIFY(!fs::exists(a_.string() + ".bak"));
        QVERIFY(readFile(a_).rfind("MVPK\x01", 0) == 0);
    }

    void silenceLevels_data() {
        QTest::addColumn<int>("silence");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<int>("reportLines");  // lines between start and finish
        QTest::newRow("none") << 0 << "-1 " << 10;
        QTest::newRow("warnings") << 1 << "-1 -q " << 6;
        QTest::newRow("errors") << 2 << "-1 -qq " << 0;
        // The switches equal those of "none", which logs 10 lines, so here it is the window and
        // not a switch that keeps the report out of the log.
        QTest::newRow("all output") << 3 << "-1 " << 0;
    }
    void silenceLevels() {
        QFETCH(int, silence);
        QFETCH(QString, switches);
        QFETCH(int, reportLines);
        setOptions(0, static_cast<std::int16_t>(silence), 0);
        addRows({a_});
        QTest::mouseClick(compress(), Qt::LeftButton);
        const auto lines = logLines(log());
        QCOMPARE(lines.at(0).text, "Starting " + QString(FAKEUPX_PATH) + " " + switches + "\"" + q(a_) + "\"");
        std::size_t finish = 2;
        while (!lines.at(finish).text.startsWith("Finished ")) ++finish;
        QCOMPARE(static_cast<int>(finish - 2), reportLines);
    }

    void failingPackerStillGetsItsFinishLine() {
        setOptions(0, 0, 0);
        addRows({a_, a_});  // the second pass finds it packed already
        QTest::mouseClick(compress(), Qt::LeftButton);
        const auto lines = logLines(log());
        std::vector<QString> texts;
        for (const auto& l : lines) texts.push_back(l.text);
        // The packer's error must appear in red, yet both passes must still log their finish line
        // and the run must reach its end.
        const auto red = std::find_if(lines.begin(), lines.end(), [](const LogLine& l) {
            return l.text.startsWith("upx: ") && l.colour == clrRed;
        });
        QVERIFY2(red != lines.end(), "the packer's error line is not red");
        QCOMPARE(std::count(texts.begin(), texts.end(), "Finished " + q(a_)), 2);
        QCOMPARE(texts.back(), QString("Finished all files"));
    }

    void missingPackerOnlyShowsTheMessage() {
        w_->controls().txtUPXSource.setText(u"/no/such/upx");
        addRows({a_});
        // Taken before the click, to show that this failure is reported in the box alone and adds
        // nothing to the log.
        const auto before = log()->toPlainText();
        QTest::mouseClick(compress(), Qt::LeftButton);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QCOMPARE(boxes_[0].text, QString("Cannot find the uxp.exe - cannot continue with compression."));
        QCOMPARE(boxes_[0].title, QString("Error!"));
        QCOMPARE(boxes_[0].style, 0x10u);
        QCOMPARE(log()->toPlainText(), before);
        QCOMPARE(readFile(a_), aBytes_);
    }

    void backupThatCannotBeWrittenStopsTheRunNotTheProgram() {
        setOptions(0, 0, 1);
        fs::create_directory(a_.string() + ".bak");  // a folder where the backup goes
        addRows({a_, b_});
        QTest::mouseClick(compress(), Qt::LeftButton);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QVERIFY(boxes_[0].text.contains("backup"));
        QCOMPARE(readFile(a_), aBytes_);  // not packed without its backup
        QCOMPARE(readFile(b_), bBytes_);  // no further rows
        const auto lines = logLines(log());
        // The same text goes to the box and to the log, where it is the last line: no closing line
        // follows a stopped run.
        QCOMPARE(lines.back().text, boxes_[0].text);
        QCOMPARE(lines.back().colour, clrRed);
        QVERIFY(!w_->logic().console());

        // The window goes on working.
        fs::remove(a_.string() + ".bak");
        // The rows and options are still in place, so this click repeats the run, now with a free
        // backup path.
        QTest::mouseClick(compress(), Qt::LeftButton);
        QCOMPARE(logLines(log()).back().text, QString("Finished all files"));
        QCOMPARE(readFile(a_.string() + ".bak"), aBytes_);
    }

    void packerThatCannotBeStartedStopsTheRun() {
        const fs::path notProgram = dir() / "upx";
        // The file exists, so the check for a missing packer passes and the failure comes only at
        // the launch, after the start line has been logged.
        writeFile(notProgram, "not a program");
        w_->controls().txtUPXSource.setText(morvel::platform::fromAnsi(notProgram.string()));
        setOptions(0, 0, 0);
        addRows({a_, b_});
        QTest::mouseClick(compress(), Qt::LeftButton);
        QCOMPARE(boxes_.size(), std::size_t(1));
        QVERIFY(boxes_[0].text.contains("-2147221102"));
        QVERIFY(boxes_[0].text.contains("An error occured while launching the process"));
        const auto lines = logLines(log());
        QCOMPARE(lines.size(), std::size_t(3));  // start line, its empty line, the error
        QCOMPARE(lines.back().colour, clrRed);
    }

    void secondClickDuringARunStartsNothing() {
        // Keeps the packer busy well past the 100 ms timer, so the second click falls inside the
        // run.
        qputenv("FAKEUPX_SLEEP_MS", "300");
        setOptions(0, 3, 0);
        addRows({a_, b_});
        int extraClicks = 0;
        QTimer::singleShot(100, [&] {
            QTest::mouseClick(compress(), Qt::LeftButton);
            ++extraClicks;
        });
        QTest::mouseClick(compress(), Qt::LeftButton);
        // Shows that the timer fired before the first click returned; without that the counts
        // below would prove nothing.
        QCOMPARE(extraClicks, 1);
        std::vector<QString> texts;
        for (const auto& l : logLines(log())) texts.push_back(l.text);
        QCOMPARE(std::count(texts.begin(), texts.end(), QString("Finished all files")), 1);
        QCOMPARE(std::count(texts.begin(), texts.end(), "Finished " + q(a_)), 1);
        QCOMPARE(std::count(texts.begin(), texts.end(), "Finished " + q(b_)), 1);
        QCOMPARE(texts.back(), QString("Finished all files"));
    }

    void rowsDroppedDuringARunWaitForTheNextRun() {
        qputenv("FAKEUPX_SLEEP_MS", "300");
        setOptions(0, 3, 0);
        addRows({a_});
        QTimer::singleShot(100, [&] { w_->logic().lstFiles_OLEDragDrop({morvel::platform::fromAnsi(b_.string())}); });
        QTest::mouseClick(compress(), Qt::LeftButton);
        // The dropped row is in the list, but the run ended on row 0 and left the new file as it
        // was.
        QCOMPARE(w_->controls().lstFiles.listCount(), 2);
        QCOMPARE(w_->controls().lstFiles.listIndex(), 0);
        QCOMPARE(readFile(b_), bBytes_);
        QVERIFY(!log()->toPlainText().contains("Finished " + q(b_)));
    }

    // No rows is not an error: the run goes straight to its closing line.
    void emptyListWritesOnlyTheClosingLine() {
        QTest::mouseClick(compress(), Qt::LeftButton);
        const auto lines = logLines(log());
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].text, QString("Finished all files"));
        QCOMPARE(lines[0].colour, clrRed);
    }
};

// Creates the QApplication that the widgets need before any test runs. The .moc include below
// supplies the code for Q_OBJECT, as the class is declared in a source file.
QTEST_MAIN(BatchRunTest)
#include "batch_run_test.moc"
