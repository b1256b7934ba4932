#pragma once
// The log's rich-text control over a QTextEdit. The selection and caret are
// the widget's own, as the user sees them; positions count a line break as
// one character, which is how QTextDocument counts paragraph breaks.
//
// Edits are batched: the first change opens an edit block on a cursor of
// the adapter's own, and the block is closed, and that cursor handed to the
// widget, before the widget handles its next event or when the event loop
// next runs, whichever comes first; while the window's paints follow a
// beat, on the beat instead (or before the widget's next event). The log is
// laid out and scrolled once per batch, for the lines the batch added, not
// three times per line; nothing can see the difference, since only the
// widget's events show the log to the user.
#include <QTextCursor>
#include <QTextEdit>
#include <memory>

#include "app/controls.h"
#include "app/qt/paint_beat.h"

namespace morvel::qt {

// Gives a text edit the log's look: fixed-pitch 9-point font, light text on
// black, read-only for the user, no undo history (the log only grows).
void styleLogView(QTextEdit& edit);

class QtRichTextBox final : public controls::RichTextBox {
public:
    explicit QtRichTextBox(QTextEdit& edit);
    ~QtRichTextBox() override;
    QtRichTextBox(const QtRichTextBox&) = delete;
    QtRichTextBox& operator=(const QtRichTextBox&) = delete;
    std::int64_t textLength() const override;
    std::u16string text() const override;
    std::int64_t selStart() const override;
    void setSelStart(std::int64_t position) override;
    std::int64_t selLength() const override;
    void setSelLength(std::int64_t length) override;
    void setSelText(const std::u16string& text) override;
    void setSelColor(std::uint32_t colourBgr) override;
    void setSelAlignment(int alignment) override;

    // Ends the batch in progress: the widget shows every change and holds
    // the selection. Runs by itself; for callers that look at the widget
    // directly.
    void flush();

    // Batches end on the window's beat while it holds paints.
    void followBeat(PaintBeat& beat);

private:
    class BatchCloser;

    // The selection as the program last set it.
    QTextCursor selection() const { return batchOpen_ ? batch_ : edit_.textCursor(); }
    // The batch's posted close: now, or on the beat.
    void closePosted();
    // The cursor to change, within an open batch.
    QTextCursor& editCursor();

    QTextEdit& edit_;
    std::unique_ptr<BatchCloser> closer_;
    QTextCursor batch_;
    bool batchOpen_ = false;
    int batchTexts_ = 0;  // texts inserted in the open batch
    PaintBeat* beat_ = nullptr;
};

}  // namespace morvel::qt
