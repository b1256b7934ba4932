// The log's rich-text widget as the user sees it: the selection shown and
// made, the caret and scrolling after AddLog, its look. What the adapter
// promises the logic is the shared contract suite's part.
#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include "app/frmUPXGUI.h"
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

    void selectionIsTheWidgetsSelection();
    void addLogLeavesCaretAtEnd();
    void ownEventSeesEveryChange();
    void shownAfterEvents();
    void look();
    void everyLineDrawnAsShaped();

private:
    WindowDoubles doubles_;
    std::unique_ptr<morvel::qt::MainWindow> window_;
    QTextEdit* edit_ = nullptr;
};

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

// Lines of the packer's plain text, of a name in a joining script and of
// letters with combining accents look the same as with full shaping.
void LogViewTest::everyLineDrawnAsShaped() {
    auto& frm = window_->logic();
    frm.AddLog(u"Packed 1 file. C:\\Programs\\office ffi -> 53.01%  win64/pe", morvel::clrGreen);
    frm.AddLog(u"\u0645\u0644\u0641 \u0628\u0627\u0644\u0639\u0627\u0644\u0645.exe", morvel::clrWhite);
    frm.AddLog(u"re\u0301sume\u0301 \u00dcbung.exe", morvel::clrRed);
    QCoreApplication::processEvents();

    // Copies of the log's text, drawn alike: the widget's own document is
    // laid out to the widget.
    std::unique_ptr<QTextDocument> logged(edit_->document()->clone());
    std::unique_ptr<QTextDocument> shaped(edit_->document()->clone());
    QTextCursor all(shaped.get());
    all.select(QTextCursor::Document);
    QTextCharFormat full;
    full.setFontStyleStrategy(QFont::PreferDefault);
    all.mergeCharFormat(full);

    auto draw = [](QTextDocument& document) {
        document.setTextWidth(600);
        QImage image(600, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        document.drawContents(&painter);
        return image;
    };
    QVERIFY2(draw(*logged) == draw(*shaped), "a log line drawn otherwise than fully shaped");
}

QTEST_MAIN(LogViewTest)
#include "log_view_test.moc"
