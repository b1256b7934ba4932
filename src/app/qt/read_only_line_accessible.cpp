/*
 * Gives marked line edits an accessible object of their own in place of Qt's. reportReadOnly
 * installs a factory once and marks the edit; when Qt later asks for the accessible object, the
 * factory checks class name and mark, then makes a ReadOnlyLine or declines. That object stores no
 * text, caret or selection: its text calls read or change the widget itself.
 */
#include "app/qt/read_only_line_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace morvel::qt {
namespace {

const char kMark[] = "morvelReadOnlyLine";

class ReadOnlyLine final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyLine(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    // The cast moves the pointer to the second base class; a void* made straight from this would
    // point at the first, and Qt would call through the wrong one.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return edit()->text();
        return QAccessibleWidget::text(t);
    }

    // An index other than 0, or no selection, gives the range 0 to 0. The end is exclusive: three
    // characters from 2 give 2 and 5.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText()) return;
        *start = edit()->selectionStart();
        *end = *start + edit()->selectionLength();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) edit()->deselect();
    }
    // QLineEdit takes a length, not an end: 2 to 5 becomes start 2, length 3. addSelection comes
    // here too and so replaces the selection, as a line edit holds only one.
    void setSelection(int index, int start, int end) override {
        if (index == 0) edit()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int start, int end) const override { return edit()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(edit()->text().size()); }
    // Where the character is drawn when the line is not scrolled: enough
    // for a magnifier to follow the caret of a line that fits.
    QRect characterRect(int offset) const override {
        QStyleOptionFrame option;
        option.initFrom(edit());
        const QRect field = edit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit());
        const QFontMetrics metrics(edit()->font());
        const QString t = edit()->text();
        const int x = field.left() + 2 + metrics.horizontalAdvance(t.left(offset));
        // At the end of the text mid() is empty, so the rectangle has no width but still marks the
        // caret's place.
        const QRect r(x, field.top(), metrics.horizontalAdvance(t.mid(offset, 1)), field.height());
        return QRect(edit()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { edit()->setCursorPosition(start); }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

// Factories serve the whole program, so other objects come through here too. A property never set
// reads as false, and null sends Qt on to its usual object.
QAccessibleInterface* readOnlyLines(const QString& className, QObject* object) {
    if (className != QLatin1String("QLineEdit") || !object->property(kMark).toBool()) return nullptr;
    return new ReadOnlyLine(static_cast<QLineEdit*>(object));
}

}  // namespace

void reportReadOnly(QLineEdit& edit) {
    static const bool installed = [] {
        QAccessible::installFactory(readOnlyLines);
        return true;
    }();
    (void)installed;
    edit.setProperty(kMark, true);
}

}  // namespace morvel::qt
