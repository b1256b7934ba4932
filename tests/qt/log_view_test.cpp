// The log's rich-text control: positions in one unit, selection-based
// colour and alignment, and the log as AddLog leaves it.
#include <QFontDatabase>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include "app/frmUPXGUI.h"
#include "common/error.h"
#include "window_fixture.h"

using morvel::testing::WindowDoubles;

namespace {

struct Line {
    QString text;
    QColor colour;
    Qt::Alignment alignment;
};

// The log's paragraphs with the colour each is drawn in; a paragraph in
// more than one colour shows as an invalid colour.
QList<Line> linesOf(const QTextEdit& edit) {
    QList<Line> lines;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        QColor colour;
        bool mixed = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QColor c = it.fragment().charFormat().foreground().color();
            if (colour.isValid() && c != colour) mixed = true;
            colour = c;
        }
        if (mixed) colour = QColor();
        lines.append({block.text(), colour, block.blockFormat().alignment() & Qt::AlignHorizontal_Mask});
    }
    return lines;
}

// Contrast ratio of two colours as screen-legibility guides measure it:
// 1 (none) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

class LogViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        window_ = morvel::testing::makeWindow(doubles_);
        edit_ = window_->findChild<QTextEdit*>("rtbLog");
    }
    void cleanup() { window_.reset(); }

    void positionsCountALineBreakOnce_data();
    void positionsCountALineBreakOnce();
    void selectionIsTheWidgetsSelection();
    void refusedValues_data();
    void refusedValues();
    void addLogColoursAndCentresEachCall();
    void addLogLeavesCaretAtEnd();
    void ownEventSeesEveryChange();
    void shownAfterEvents();
    void look();

private:
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
    QTextEdit* edit_ = nullptr;
};

void LogViewTest::positionsCountALineBreakOnce_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("length");    // in the log, a CR LF counted once
    QTest::addColumn<QString>("shown"); // as text() gives it back
    QTest::newRow("line") << "abc\r\n" << 4 << "abc\n";
    QTest::newRow("empty line") << "\r\n" << 1 << "\n";
    QTest::newRow("two lines") << "x\r\ny\r\n" << 4 << "x\ny\n";
    QTest::newRow("lone CR and LF") << "a\rb\nc\r\n" << 6 << "a\nb\nc\n";
    QTest::newRow("CR LF after a CR") << "a\r\r\n" << 3 << "a\n\n";
    QTest::newRow("tab and no-break space kept") << "\tx\u00A0y\r\n" << 5 << "\tx\u00A0y\n";
    QTest::newRow("surrogate pair") << QString::fromUtf16(u"\U0001F600\r\n") << 3
                                    << QString::fromUtf16(u"\U0001F600\n");
}

// Appending a piece at the end makes the length grow by the piece's length,
// so length minus piece length is where it starts; also after earlier text.
void LogViewTest::positionsCountALineBreakOnce() {
    QFETCH(QString, piece);
    QFETCH(int, length);
    QFETCH(QString, shown);
    auto& log = window_->controls().rtbLog;
    for (const std::u16string& before : {std::u16string(), std::u16string(u"earlier\r\ntext\r\n")}) {
        edit_->clear();
        log.setSelText(before);
        const std::int64_t start = log.textLength();
        log.setSelStart(start);
        log.setSelText(piece.toStdU16String());
        QCOMPARE(log.textLength() - length, start);
        QCOMPARE(log.selStart(), log.textLength());  // the caret follows the insert
        QCOMPARE(log.selLength(), std::int64_t(0));
        const std::u16string all = log.text();
        QCOMPARE(std::int64_t(all.size()), log.textLength());
        QCOMPARE(QString::fromStdU16String(all.substr(static_cast<size_t>(start))), shown);
    }
}

// SelStart and SelLength move the selection the user sees, and read the one
// the user made. The widget shows the program's changes once the event loop
// has run, before it handles any event of its own.
void LogViewTest::selectionIsTheWidgetsSelection() {
    auto& log = window_->controls().rtbLog;
    log.setSelText(u"first\r\nsecond\r\n");
    log.setSelStart(2);
    log.setSelLength(5);
    QCOMPARE(log.selStart(), std::int64_t(2));
    QCOMPARE(log.selLength(), std::int64_t(5));
    QCoreApplication::processEvents();
    QCOMPARE(edit_->textCursor().selectedText(), QStringLiteral("rst") + QChar::ParagraphSeparator + "s");

    // The user selects backwards from the end.
    edit_->setFocus();
    QTest::keyClick(edit_, Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 7; ++i) QTest::keyClick(edit_, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(edit_->textCursor().selectedText(), QStringLiteral("second") + QChar::ParagraphSeparator);
    QCOMPARE(log.selStart(), std::int64_t(6));
    QCOMPARE(log.selLength(), std::int64_t(7));

    log.setSelStart(4);  // empties the selection
    QCOMPARE(log.selLength(), std::int64_t(0));
    QCoreApplication::processEvents();
    QVERIFY(!edit_->textCursor().hasSelection());
    QCOMPARE(edit_->textCursor().position(), 4);
    log.setSelStart(1000);  // past the end: at the end
    QCOMPARE(log.selStart(), log.textLength());
    log.setSelStart(10);
    log.setSelLength(1000);  // up to the end
    QCOMPARE(log.selStart() + log.selLength(), log.textLength());

    log.setSelStart(0);
    log.setSelLength(5);
    log.setSelText(u"1st");  // replaces the selection
    QCOMPARE(log.text(), std::u16string(u"1st\nsecond\n"));
}

void LogViewTest::refusedValues_data() {
    QTest::addColumn<int>("what");
    QTest::newRow("negative start") << 0;
    QTest::newRow("negative length") << 1;
    QTest::newRow("alignment 3") << 2;
    QTest::newRow("alignment -1") << 3;
}

void LogViewTest::refusedValues() {
    QFETCH(int, what);
    auto& log = window_->controls().rtbLog;
    log.setSelText(u"some text\r\n");
    log.setSelStart(2);
    log.setSelLength(3);
    try {
        switch (what) {
            case 0: log.setSelStart(-1); break;
            case 1: log.setSelLength(-1); break;
            case 2: log.setSelAlignment(3); break;
            case 3: log.setSelAlignment(-1); break;
        }
        QFAIL("nothing thrown");
    } catch (const morvel::Error& e) {
        QCOMPARE(e.number(), 380);
        QCOMPARE(e.source(), std::u16string(u"rtbLog"));
    }
    QCOMPARE(log.selStart(), std::int64_t(2));
    QCOMPARE(log.selLength(), std::int64_t(3));
    QCOMPARE(edit_->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignLeft));
}

// Through the window's own AddLog: each call's lines in its own colour, all
// centred; a line break inside gives two lines of the same colour.
void LogViewTest::addLogColoursAndCentresEachCall() {
    auto& frm = window_->logic();
    frm.AddLog(u"  green line  ", morvel::clrGreen);
    frm.AddLog(u"white\r\nand more", morvel::clrWhite);
    frm.AddLog(u"red", morvel::clrRed);
    frm.AddLog(u"", morvel::clrGreen);

    const QList<Line> lines = linesOf(*edit_);
    const QStringList texts = {"green line", "white", "and more", "red", ""};
    const QList<QColor> colours = {QColor(0, 167, 0), QColor(255, 255, 255), QColor(255, 255, 255),
                                   QColor(210, 0, 0)};
    QCOMPARE(lines.size(), texts.size() + 1);  // and the empty paragraph after the last break
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(lines[i].text, texts[i]);
        if (i < colours.size()) QCOMPARE(lines[i].colour, colours[i]);
        QCOMPARE(lines[i].alignment, Qt::Alignment(Qt::AlignHCenter));
    }
    QVERIFY(lines.last().text.isEmpty());
    // The empty line's break carries the colour of its own call.
    QTextCursor cursor(edit_->document());
    cursor.setPosition(int(window_->controls().rtbLog.textLength()));
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 167, 0));
}

// Whatever the user selected, AddLog leaves the caret at the end with
// nothing selected.
void LogViewTest::addLogLeavesCaretAtEnd() {
    auto& frm = window_->logic();
    const auto& log = window_->controls().rtbLog;
    frm.AddLog(u"one", morvel::clrWhite);
    frm.AddLog(u"two", morvel::clrWhite);
    edit_->setFocus();
    QTest::keyClick(edit_, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(edit_, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(edit_->textCursor().hasSelection());
    QCOMPARE(log.selLength(), std::int64_t(4));
    frm.AddLog(u"three", morvel::clrRed);
    QCOMPARE(log.selStart(), log.textLength());
    QCOMPARE(log.selLength(), std::int64_t(0));
    QCoreApplication::processEvents();
    QVERIFY(!edit_->textCursor().hasSelection());
    QCOMPARE(edit_->textCursor().position(), edit_->document()->characterCount() - 1);
    QCOMPARE(log.text(), std::u16string(u"one\ntwo\nthree\n"));
}

// An event of the log itself, here a key, finds every change already there.
void LogViewTest::ownEventSeesEveryChange() {
    auto& frm = window_->logic();
    frm.AddLog(u"one", morvel::clrWhite);
    frm.AddLog(u"two", morvel::clrWhite);
    edit_->setFocus();
    QTest::keyClick(edit_, Qt::Key_Left, Qt::ShiftModifier);  // from the caret at the end
    QCOMPARE(edit_->textCursor().selectedText(), QString(QChar::ParagraphSeparator));
    QCOMPARE(edit_->textCursor().selectionStart(), 7);
    QCOMPARE(linesOf(*edit_).size(), 3);
}

// Once the event loop has run, the log holds every line and is scrolled to
// the end, where the caret is.
void LogViewTest::shownAfterEvents() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    auto& frm = window_->logic();
    for (int i = 0; i < 200; ++i) frm.AddLog(u"line " + std::u16string(1, char16_t(u'A' + i % 26)), morvel::clrGreen);
    QCoreApplication::processEvents();
    QVERIFY(edit_->verticalScrollBar()->value() > 0);
    const QRect caret = edit_->cursorRect();
    QVERIFY(caret.top() >= 0);
    QVERIFY(caret.bottom() <= edit_->viewport()->height());
    QCOMPARE(edit_->document()->blockCount(), 201);
}

// A fixed-pitch 9-point font and a dark background on which the three log
// colours stand out; the user can read and select, not type.
void LogViewTest::look() {
    const QFont font = edit_->font();
    const bool terminal = QFontDatabase::families().contains("Terminal");
    QCOMPARE(font.family(),
             terminal ? QStringLiteral("Terminal") : QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QCOMPARE(font.pointSize(), 9);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());

    const QColor base = edit_->palette().color(QPalette::Base);
    for (const QColor& text : {QColor(255, 255, 255), QColor(0, 167, 0), QColor(210, 0, 0)})
        QVERIFY2(contrast(text, base) >= 3.0, qPrintable(text.name() + " on " + base.name()));

    QVERIFY(edit_->isReadOnly());
    edit_->setFocus();
    QTest::keyClicks(edit_, "typed");
    QCOMPARE(window_->controls().rtbLog.textLength(), std::int64_t(0));
}

QTEST_MAIN(LogViewTest)
#include "log_view_test.moc"
