#include "app/qt/basic_controls.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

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

QtListBox::QtListBox(QListWidget& list) : list_(list) {
    list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_.setSortingEnabled(false);
    markRoom();
}

std::int32_t QtListBox::listCount() const { return list_.count(); }

std::u16string QtListBox::list(std::int32_t row) const {
    const QListWidgetItem* item = list_.item(row);
    return item ? fromQ(item->text()) : std::u16string();
}

std::int32_t QtListBox::listIndex() const {
    // The current row can exist without being selected (keyboard focus);
    // only a selected row counts.
    const int row = list_.currentRow();
    if (row < 0) return -1;
    return list_.selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

void QtListBox::setListIndex(std::int32_t row) {
    if (row < -1 || row >= list_.count()) throwInvalidValue(&list_);
    if (row == -1) {
        list_.clearSelection();
        list_.setCurrentItem(nullptr);
        return;
    }
    list_.setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    list_.scrollToItem(list_.item(row));
}

void QtListBox::addItems(const std::vector<std::u16string>& rows) {
    if (rows.empty()) return;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) texts.append(toQ(row));
    list_.addItems(texts);
}

std::vector<std::int32_t> QtListBox::selectedRows() const {
    std::vector<std::int32_t> rows;
    for (const QModelIndex& index : list_.selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtListBox::setSelected(std::int32_t row, bool selected) {
    if (row < 0 || row >= list_.count()) throwInvalidValue(&list_);
    list_.setCurrentRow(row, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void QtListBox::removeItems(const std::vector<std::int32_t>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0 || rows[i] >= list_.count() || (i > 0 && rows[i] <= rows[i - 1])) throwInvalidValue(&list_);
    }
    // Runs of neighbouring rows go in one step each, last run first, so
    // that the places of the runs before stay as given.
    std::size_t end = rows.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1) --begin;
        list_.model()->removeRows(rows[begin], static_cast<int>(end - begin));
        end = begin;
    }
}

void QtListBox::clear() { list_.clear(); }

namespace {

// The role that keeps a row's mark, for reading it back.
constexpr int kMarkRole = Qt::UserRole + 1;

constexpr int kMarkSize = 16;

QIcon drawMarkIcon(controls::RowMark mark) {
    using controls::RowMark;
    QPixmap pixmap(kMarkSize, kMarkSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor colour;
    switch (mark) {
        case RowMark::Done: colour = QColor(0, 150, 0); break;
        case RowMark::Refused: colour = QColor(215, 130, 0); break;
        case RowMark::Failed: colour = QColor(210, 0, 0); break;
        case RowMark::Skipped: colour = QColor(128, 128, 128); break;
        case RowMark::Stopped: colour = QColor(40, 60, 180); break;
        case RowMark::None: return {};
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    switch (mark) {
        case RowMark::Done: p.drawPolyline(QPolygonF({{4.5, 8.5}, {7, 11}, {11.5, 5}})); break;
        case RowMark::Refused:
            p.drawLine(QPointF(8, 4), QPointF(8, 9));
            p.drawPoint(QPointF(8, 12));
            break;
        case RowMark::Failed:
            p.drawLine(QPointF(5, 5), QPointF(11, 11));
            p.drawLine(QPointF(11, 5), QPointF(5, 11));
            break;
        case RowMark::Skipped: p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8)); break;
        case RowMark::Stopped: p.drawRect(QRectF(5.5, 5.5, 5, 5)); break;
        case RowMark::None: break;
    }
    return QIcon(pixmap);
}

// One icon per mark, shared by every row that shows it.
const QIcon& markIcon(controls::RowMark mark) {
    static const QIcon icons[] = {drawMarkIcon(controls::RowMark::None),    drawMarkIcon(controls::RowMark::Done),
                                  drawMarkIcon(controls::RowMark::Refused), drawMarkIcon(controls::RowMark::Failed),
                                  drawMarkIcon(controls::RowMark::Skipped), drawMarkIcon(controls::RowMark::Stopped)};
    return icons[static_cast<int>(mark)];
}

// Leaves the mark's room blank on a row without a result, so that a row's
// size and the place of its text never change with its result.
class MarkRoomDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->features & QStyleOptionViewItem::HasDecoration) return;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = blankIcon();
    }

private:
    static const QIcon& blankIcon() {
        static const QIcon blank = [] {
            QPixmap pixmap(kMarkSize, kMarkSize);
            pixmap.fill(Qt::transparent);
            return QIcon(pixmap);
        }();
        return blank;
    }
};

}  // namespace

void QtListBox::markRoom() {
    list_.setIconSize(QSize(kMarkSize, kMarkSize));
    list_.setItemDelegate(new MarkRoomDelegate(&list_));
}

void QtListBox::setRowResult(std::int32_t row, controls::RowMark mark, const std::u16string& toolTip) {
    QListWidgetItem* item = row >= 0 ? list_.item(row) : nullptr;
    if (!item) throwInvalidValue(&list_);
    // Unchanged results are not set again: a list of thousands of rows run
    // over and over would otherwise redraw and reallocate each time.
    const QString tip = toQ(toolTip);
    const bool markChanged =
        item->data(kMarkRole).toInt() != static_cast<int>(mark) || !item->data(kMarkRole).isValid();
    if (!markChanged && item->toolTip() == tip) return;
    {
        // A list view lays out every row again on any change of a row's
        // data, which made each file of a run cost in proportion to the
        // list's length. A result changes neither the row's size nor its
        // text (see MarkRoomDelegate), so the view only draws the row again.
        const QSignalBlocker quiet(list_.model());
        if (markChanged) {
            item->setData(kMarkRole, static_cast<int>(mark));
            item->setIcon(markIcon(mark));
        }
        item->setToolTip(tip);
    }
    list_.viewport()->update(list_.visualItemRect(item));
}

controls::RowMark QtListBox::rowMark(std::int32_t row) const {
    const QListWidgetItem* item = row >= 0 ? list_.item(row) : nullptr;
    if (!item) return controls::RowMark::None;
    return static_cast<controls::RowMark>(item->data(kMarkRole).toInt());
}

std::u16string QtListBox::rowToolTip(std::int32_t row) const {
    const QListWidgetItem* item = row >= 0 ? list_.item(row) : nullptr;
    return item ? fromQ(item->toolTip()) : std::u16string();
}

}  // namespace morvel::qt
