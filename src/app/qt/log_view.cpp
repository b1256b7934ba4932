#include "app/qt/log_view.h"

#include "app/qt/focus_frame.h"

namespace morvel::qt {

void LogView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    drawFocusFrame(*viewport(), *this);
}

// The view draws only the caret anew on a change of focus; the frame runs
// round all of it.
void LogView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    viewport()->update();
}

void LogView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

}  // namespace morvel::qt
