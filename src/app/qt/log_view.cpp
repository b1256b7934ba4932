#include "app/qt/log_view.h"

#include <QEvent>

#include "app/qt/focus_frame.h"

namespace morvel::qt {

LogView::LogView(QWidget* parent) : QTextEdit(parent) {
    setViewportMargins(kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth);
}

bool LogView::event(QEvent* event) {
    const bool handled = QTextEdit::event(event);
    if (event->type() == QEvent::Paint) paintFocusBand(*this);
    return handled;
}

// The view draws only the caret anew on a change of focus.
void LogView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    update();
}

void LogView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    update();
}

}  // namespace morvel::qt
