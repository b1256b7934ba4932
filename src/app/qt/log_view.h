#pragma once
// The log's widget: a read-only text view that shows a frame while it has
// the keyboard focus (see focus_frame.h).
#include <QTextEdit>

namespace morvel::qt {

class LogView final : public QTextEdit {
public:
    explicit LogView(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace morvel::qt
