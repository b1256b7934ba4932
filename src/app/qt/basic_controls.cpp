#include "app/qt/basic_controls.h"

#include <QEvent>
#include <QKeyEvent>

#include "app/qt/qt_text.h"

namespace morvel::qt {

QtTextBox::QtTextBox(QLineEdit& edit) : edit_(edit) { edit_.setReadOnly(true); }

std::u16string QtTextBox::text() const { return fromQ(edit_.text()); }

void QtTextBox::setText(const std::u16string& text) {
    edit_.setText(toQ(text));
    // A long path shows its beginning, the drive or root first.
    edit_.setCursorPosition(0);
}

std::u16string QtCommandButton::caption() const { return fromQ(button_.text()); }

void QtCommandButton::setCaption(const std::u16string& caption) { button_.setText(toQ(caption)); }

QtCheckBox::QtCheckBox(QCheckBox& box) : box_(box) {
    // Qt's own cycle from grey runs grey -> checked -> unchecked -> grey; the
    // grey state must not come back by clicking.
    QObject::connect(&box_, &QCheckBox::clicked, &box_, [b = &box_] {
        if (b->checkState() != Qt::PartiallyChecked) b->setTristate(false);
    });
}

std::int16_t QtCheckBox::value() const {
    switch (box_.checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
    }
}

void QtCheckBox::setValue(std::int16_t value) {
    switch (value) {
        case 0:
            box_.setCheckState(Qt::Unchecked);
            box_.setTristate(false);
            break;
        case 1:
            box_.setCheckState(Qt::Checked);
            box_.setTristate(false);
            break;
        case 2:
            box_.setTristate(true);
            box_.setCheckState(Qt::PartiallyChecked);
            break;
        default:
            throwInvalidValue(&box_);
    }
}

QtOptionButton::QtOptionButton(QRadioButton& button) : button_(button) {}

bool QtOptionButton::value() const { return button_.isChecked(); }

void QtOptionButton::setValue(bool selected) {
    if (selected || !button_.isChecked()) {
        button_.setChecked(selected);
        return;
    }
    // Qt refuses to clear the selected button of an exclusive group; the
    // program may, which leaves the group with none selected.
    const bool exclusive = button_.autoExclusive();
    button_.setAutoExclusive(false);
    button_.setChecked(false);
    button_.setAutoExclusive(exclusive);
}

namespace {

// When the user leaves the field or presses Return, Qt selects the entry
// that reads like the typed text. Typed text never selects an entry here, so
// while no entry is selected those two events reach the field with its
// signals held back. Watches the combo box, which gets the keys and focus
// changes and hands them to its field, and the field itself.
class TypedTextKeeper final : public QObject {
public:
    TypedTextKeeper(QComboBox& combo, QLineEdit& edit) : QObject(&combo), combo_(&combo), edit_(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The combo box's widget part still sends events (the focus leaving,
        // say) after its combo box part is gone; by then it is no combo box.
        const QComboBox* combo = qobject_cast<const QComboBox*>(combo_);
        if (!combo || combo->currentIndex() != -1 || !endsEditing(*event)) return false;
        const QSignalBlocker quiet(edit_);
        // QObject::event dispatches to the widget's own handler without
        // passing through the filters again.
        watched->event(event);
        return true;
    }

private:
    static bool endsEditing(const QEvent& event) {
        if (event.type() == QEvent::FocusOut) return true;
        if (event.type() != QEvent::KeyPress) return false;
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }

    // Held as the widget it stays until the end of its destruction.
    QWidget* combo_;
    QLineEdit& edit_;
};

}  // namespace

QtComboBox::QtComboBox(QComboBox& combo) : combo_(combo) {
    combo_.setEditable(true);
    combo_.setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would rewrite what the user types into an entry.
    combo_.setCompleter(nullptr);
    QLineEdit* edit = combo_.lineEdit();
    auto* keeper = new TypedTextKeeper(combo_, *edit);
    combo_.installEventFilter(keeper);
    edit->installEventFilter(keeper);
    QObject::connect(edit, &QLineEdit::textEdited, &combo_, [c = &combo_, edit](const QString& typed) {
        if (c->currentIndex() == -1) return;
        const int caret = edit->cursorPosition();
        c->setCurrentIndex(-1);  // also empties the field
        c->setEditText(typed);
        edit->setCursorPosition(caret);
    });
}

std::int16_t QtComboBox::listIndex() const { return static_cast<std::int16_t>(combo_.currentIndex()); }

void QtComboBox::setListIndex(std::int16_t index) {
    if (index < -1 || index >= combo_.count()) throwInvalidValue(&combo_);
    combo_.setCurrentIndex(index);
    if (index == -1) combo_.setEditText(QString());
}

std::int32_t QtComboBox::listCount() const { return combo_.count(); }

std::u16string QtComboBox::text() const { return fromQ(combo_.currentText()); }

}  // namespace morvel::qt
