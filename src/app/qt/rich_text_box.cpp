#include "app/qt/rich_text_box.h"

#include <QColor>
#include <QEvent>
#include <QFontDatabase>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/qt/qt_text.h"

namespace morvel::qt {
namespace {

QFont logFont() {
    QFont font;
    if (QFontDatabase::families().contains(QStringLiteral("Terminal"))) {
        font = QFont(QStringLiteral("Terminal"));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // See setSelText: plain text is drawn unshaped.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The most texts one batch takes. Closing a batch lays out what it added,
// while nothing else of the window's thread runs: with many packers a
// beat's worth of their lines took tens of milliseconds in one piece, and
// the packers that ended meanwhile waited for it to be seen. In pieces of
// this size the layout takes about a millisecond at a time; a packer's
// lines of one file (a dozen texts) still go in one.
constexpr int kTextsPerBatch = 64;

// Below it: Latin letters, whole or with their accent built in, and symbols.
constexpr char16_t kFirstCombiningMark = 0x0300;

}  // namespace

void styleLogView(QTextEdit& edit) {
    edit.setFont(logFont());
    // White, green (0, 167, 0) and red (210, 0, 0) text must all read well.
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    edit.setPalette(palette);
    edit.setReadOnly(true);
    edit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit.setTabChangesFocus(true);
    edit.setAcceptRichText(false);
    edit.setLineWrapMode(QTextEdit::WidgetWidth);
    // Every appended line would otherwise stay in the undo stack for good.
    edit.document()->setUndoRedoEnabled(false);
}

// Closes the batch before any event of the widget or its viewport (paint,
// mouse, keys, resize) and when the event loop runs the posted close. Owned
// by the adapter, so a close still posted when the adapter goes is dropped.
class QtRichTextBox::BatchCloser final : public QObject {
public:
    explicit BatchCloser(QtRichTextBox& box) : box_(box) {}

    void postClose() {
        QMetaObject::invokeMethod(this, [this] { box_.closePosted(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        box_.flush();
        return false;
    }

private:
    QtRichTextBox& box_;
};

QtRichTextBox::QtRichTextBox(QTextEdit& edit) : edit_(edit), closer_(std::make_unique<BatchCloser>(*this)) {
    edit_.installEventFilter(closer_.get());
    edit_.viewport()->installEventFilter(closer_.get());
}

QtRichTextBox::~QtRichTextBox() { flush(); }

QTextCursor& QtRichTextBox::editCursor() {
    if (!batchOpen_) {
        batch_ = edit_.textCursor();
        batch_.beginEditBlock();
        batchOpen_ = true;
        if (beat_ && beat_->holding()) {
            beat_->schedule();
        } else {
            closer_->postClose();
        }
    }
    return batch_;
}

void QtRichTextBox::followBeat(PaintBeat& beat) {
    beat_ = &beat;
    beat.beforePaint([this] { flush(); });
}

void QtRichTextBox::closePosted() {
    // A batch opened before the window began to hold its paints waits for
    // the beat like the others.
    if (beat_ && beat_->holding()) {
        if (batchOpen_) beat_->schedule();
        return;
    }
    flush();
}

void QtRichTextBox::flush() {
    if (!batchOpen_) return;
    batchOpen_ = false;
    batchTexts_ = 0;
    batch_.endEditBlock();
    edit_.setTextCursor(batch_);
}

std::int64_t QtRichTextBox::textLength() const {
    // characterCount() counts the document's closing separator as well.
    return edit_.document()->characterCount() - 1;
}

std::u16string QtRichTextBox::text() const {
    // toRawText, not toPlainText: the latter turns no-break spaces into
    // spaces. Paragraph breaks come out as U+2029; the program sees "\n".
    QString raw = edit_.document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return fromQ(raw);
}

std::int64_t QtRichTextBox::selStart() const { return selection().selectionStart(); }

void QtRichTextBox::setSelStart(std::int64_t position) {
    if (position < 0) throwInvalidValue(&edit_);
    const int clamped = static_cast<int>(std::min(position, textLength()));
    editCursor().setPosition(clamped);
}

std::int64_t QtRichTextBox::selLength() const {
    const QTextCursor cursor = selection();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void QtRichTextBox::setSelLength(std::int64_t length) {
    if (length < 0) throwInvalidValue(&edit_);
    QTextCursor& cursor = editCursor();
    const std::int64_t start = cursor.selectionStart();
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(std::min(start + length, textLength())), QTextCursor::KeepAnchor);
}

void QtRichTextBox::setSelText(const std::u16string& text) {
    // Most of the log is the packer's plain Latin text, which a fixed-pitch
    // font draws the same unshaped, and shaping takes nearly half of a
    // line's layout: the log's font skips it. Text with combining marks or
    // a script that joins or reorders (a file's name) is inserted with the
    // full shaping.
    const bool plain = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < kFirstCombiningMark; });
    QTextCursor& cursor = editCursor();
    QTextCharFormat format = cursor.charFormat();
    if (plain) {
        format.clearProperty(QTextFormat::FontStyleStrategy);
    } else {
        format.setFontStyleStrategy(QFont::PreferDefault);
    }
    // insertText turns CR LF into a single paragraph break.
    cursor.insertText(toQ(text), format);
    if (++batchTexts_ >= kTextsPerBatch) flush();
}

void QtRichTextBox::setSelColor(std::uint32_t colourBgr) {
    QTextCharFormat format;
    format.setForeground(QColor(static_cast<int>(colourBgr & 0xFF), static_cast<int>((colourBgr >> 8) & 0xFF),
                                static_cast<int>((colourBgr >> 16) & 0xFF)));
    // With nothing selected this sets the colour of what is inserted next.
    editCursor().mergeCharFormat(format);
}

void QtRichTextBox::setSelAlignment(int alignment) {
    Qt::Alignment align;
    switch (alignment) {
        case 0: align = Qt::AlignLeft; break;
        case 1: align = Qt::AlignRight; break;
        case 2: align = Qt::AlignHCenter; break;
        default: throwInvalidValue(&edit_);
    }
    QTextBlockFormat format;
    format.setAlignment(align);
    editCursor().mergeBlockFormat(format);
}

}  // namespace morvel::qt
