#include "app/qt/list_box.h"

#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <algorithm>
#include <iterator>
#include <utility>

#include "app/qt/qt_text.h"

namespace morvel::qt {

// Settles the list before any event of the widget or its viewport other
// than a paint (mouse, keys, focus, resize): the user acts on the rows as
// the program left them. A paint that is not the window's own (an expose)
// shows the rows as they were until the beat; settling inside a paint would
// scroll the view while it draws.
class QtListBox::Settler final : public QObject {
public:
    explicit Settler(const QtListBox& box) : box_(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) box_.settle();
        // Before the view's own handling: it tells of the current row on
        // taking the focus, which must be back by then.
        if (watched == &box_.list_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            box_.focusChanged(event->type() == QEvent::FocusIn);
        return false;
    }

private:
    const QtListBox& box_;
};

QtListBox::QtListBox(QListWidget& list) : list_(list), settler_(std::make_unique<Settler>(*this)) {
    list_.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_.setSortingEnabled(false);
    markRoom();
    list_.installEventFilter(settler_.get());
    list_.viewport()->installEventFilter(settler_.get());
}

QtListBox::~QtListBox() = default;

void QtListBox::followBeat(PaintBeat& beat) {
    beat_ = &beat;
    beat.beforePaint([this] { settle(); });
}

void QtListBox::settle() const {
    if (pendingRow_) select(*std::exchange(pendingRow_, std::nullopt));
    // After the selection: it may have scrolled the rows.
    std::vector<std::int32_t> rows;
    rows.swap(pendingRedraws_);
    for (const std::int32_t row : rows) redrawRow(row);
}

std::int32_t QtListBox::listCount() const { return list_.count(); }

std::u16string QtListBox::list(std::int32_t row) const {
    const QListWidgetItem* item = list_.item(row);
    return item ? fromQ(item->text()) : std::u16string();
}

std::int32_t QtListBox::listIndex() const {
    if (pendingRow_) return *pendingRow_;
    // The current row can exist without being selected (keyboard focus);
    // only a selected row counts.
    const int row = currentRow();
    if (row < 0) return -1;
    return list_.selectionModel()->isRowSelected(row, QModelIndex()) ? row : -1;
}

std::int32_t QtListBox::currentRow() const {
    if (pendingRow_) return *pendingRow_;
    if (!list_.hasFocus() && resting_.isValid()) return resting_.row();
    return list_.currentRow();
}

void QtListBox::focusChanged(bool focused) const {
    QItemSelectionModel& selection = *list_.selectionModel();
    if (focused) {
        if (resting_.isValid()) selection.setCurrentIndex(resting_, QItemSelectionModel::NoUpdate);
        resting_ = QPersistentModelIndex();
        return;
    }
    if (selection.currentIndex().isValid()) resting_ = selection.currentIndex();
    selection.setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void QtListBox::moveCurrent(std::int32_t row, QItemSelectionModel::SelectionFlags flags) const {
    const QModelIndex index = list_.model()->index(row, 0);
    if (list_.hasFocus()) {
        list_.selectionModel()->setCurrentIndex(index, flags);
        return;
    }
    list_.selectionModel()->select(index, flags);
    resting_ = index;
}

void QtListBox::setListIndex(std::int32_t row) {
    if (row < -1 || row >= list_.count()) throwInvalidValue(&list_);
    if (waitingForBeat()) {
        pendingRow_ = row;
        beat_->schedule();
        return;
    }
    pendingRow_.reset();
    select(row);
}

void QtListBox::select(std::int32_t row) const {
    if (row == -1) {
        list_.clearSelection();
        list_.setCurrentItem(nullptr);
        resting_ = QPersistentModelIndex();
        return;
    }
    moveCurrent(row, QItemSelectionModel::ClearAndSelect);
    list_.scrollToItem(list_.item(row));
}

void QtListBox::addItems(const std::vector<std::u16string>& rows) {
    if (rows.empty()) return;
    settle();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) texts.append(toQ(row));
    list_.addItems(texts);
}

std::vector<std::int32_t> QtListBox::selectedRows() const {
    settle();
    std::vector<std::int32_t> rows;
    for (const QModelIndex& index : list_.selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtListBox::setSelected(std::int32_t row, bool selected) {
    if (row < 0 || row >= list_.count()) throwInvalidValue(&list_);
    settle();
    moveCurrent(row, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void QtListBox::removeItems(const std::vector<std::int32_t>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0 || rows[i] >= list_.count() || (i > 0 && rows[i] <= rows[i - 1])) throwInvalidValue(&list_);
    }
    settle();
    const std::int32_t current = currentRow();
    // Runs of neighbouring rows go in one step each, last run first, so
    // that the places of the runs before stay as given.
    std::size_t end = rows.size();
    while (end > 0) {
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1) --begin;
        list_.model()->removeRows(rows[begin], static_cast<int>(end - begin));
        end = begin;
    }
    // The keyboard's place stays where it was, as in a Windows list box: a
    // removed current row hands it to the row after, or to the last row.
    // (Qt on its own would move it to the row before, or lose it.)
    if (current < 0 || list_.count() == 0) return;
    const auto above = std::lower_bound(rows.begin(), rows.end(), current) - rows.begin();
    const QModelIndex index =
        list_.model()->index(std::min<std::int32_t>(current - static_cast<std::int32_t>(above), list_.count() - 1), 0);
    if (list_.hasFocus()) list_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else resting_ = index;
}

void QtListBox::clear() {
    pendingRow_.reset();
    pendingRedraws_.clear();
    list_.clear();
}

namespace {

// The role that keeps a row's mark, for reading it back.
constexpr int kMarkRole = Qt::UserRole + 1;

// The mark's side at 96 dpi, in the view's pixels; it grows with the
// screen's dots per inch, as the rows' text does.
constexpr int kMarkSize = 16;

// The mark on a grid of kMarkSize.
void drawMark(QPainter& p, controls::RowMark mark) {
    using controls::RowMark;
    QColor colour;
    switch (mark) {
        case RowMark::Done: colour = QColor(0, 150, 0); break;
        case RowMark::Refused: colour = QColor(215, 130, 0); break;
        case RowMark::Failed: colour = QColor(210, 0, 0); break;
        case RowMark::Skipped: colour = QColor(128, 128, 128); break;
        case RowMark::Stopped: colour = QColor(40, 60, 180); break;
        case RowMark::LeftAsItIs: colour = QColor(0, 140, 150); break;
        // Not blue: the row in progress is the selected one, and a blue
        // mark would vanish in the selection's blue.
        case RowMark::Running: colour = QColor(140, 50, 170); break;
        case RowMark::None: return;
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
        case RowMark::LeftAsItIs:
            p.drawLine(QPointF(4.5, 6.5), QPointF(11.5, 6.5));
            p.drawLine(QPointF(4.5, 9.5), QPointF(11.5, 9.5));
            break;
        case RowMark::Running:
            p.setPen(Qt::NoPen);
            p.drawPolygon(QPolygonF({{6, 4.5}, {12, 8}, {6, 11.5}}));
            break;
        case RowMark::None: break;
    }
}

// A mark drawn for the size and the pixel ratio it is shown at, so that it
// is as sharp at 200 % as at 100 %: a pixmap drawn once would stay 16
// pixels, or be blown up blurred.
class MarkEngine final : public QIconEngine {
public:
    explicit MarkEngine(controls::RowMark mark) : mark_(mark) {}
    QIconEngine* clone() const override { return new MarkEngine(mark_); }
    bool isNull() override { return false; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        if (mark_ == controls::RowMark::None) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / double(kMarkSize), rect.height() / double(kMarkSize));
        drawMark(*painter, mark_);
        painter->restore();
    }

private:
    controls::RowMark mark_;
};

// One icon per mark, shared by every row that shows it; None's draws
// nothing and keeps the room.
const QIcon& markIcon(controls::RowMark mark) {
    using controls::RowMark;
    static const QIcon icons[] = {QIcon(new MarkEngine(RowMark::None)),       QIcon(new MarkEngine(RowMark::Done)),
                                  QIcon(new MarkEngine(RowMark::Refused)),    QIcon(new MarkEngine(RowMark::Failed)),
                                  QIcon(new MarkEngine(RowMark::Skipped)),    QIcon(new MarkEngine(RowMark::Stopped)),
                                  QIcon(new MarkEngine(RowMark::LeftAsItIs)), QIcon(new MarkEngine(RowMark::Running))};
    static_assert(std::size(icons) == static_cast<std::size_t>(RowMark::Running) + 1);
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
        option->icon = markIcon(controls::RowMark::None);
    }
};

}  // namespace

void QtListBox::markRoom() {
    // The view's pixels are the screen's at 96 dpi, or a scale of them
    // (QT_SCALE_FACTOR), which the mark follows by itself; a screen that
    // gives more dots per inch without a scale has larger text, and the
    // mark grows with it.
    const int side = qRound(kMarkSize * list_.logicalDpiY() / 96.0);
    list_.setIconSize(QSize(side, side));
    list_.setItemDelegate(new MarkRoomDelegate(&list_));
}

bool QtListBox::storeResult(QListWidgetItem& item, controls::RowMark mark, const QString& toolTip) const {
    // Unchanged results are not set again: a list of thousands of rows run
    // over and over would otherwise redraw and reallocate each time.
    const bool markChanged = item.data(kMarkRole).toInt() != static_cast<int>(mark) || !item.data(kMarkRole).isValid();
    if (!markChanged && item.toolTip() == toolTip) return false;
    // A list view lays out every row again on any change of a row's data,
    // which made each file of a run cost in proportion to the list's
    // length. A result changes neither the row's size nor its text (see
    // MarkRoomDelegate), so the view is not told; the caller draws the rows
    // again.
    const QSignalBlocker quiet(list_.model());
    if (markChanged) {
        item.setData(kMarkRole, static_cast<int>(mark));
        // No mark is no icon at all, so that the delegate keeps the room: a
        // null icon would take none.
        if (mark == controls::RowMark::None) item.setData(Qt::DecorationRole, QVariant());
        else item.setIcon(markIcon(mark));
    }
    item.setToolTip(toolTip);
    // What a screen reader says of the row besides its text.
    item.setData(Qt::AccessibleDescriptionRole, toolTip.isEmpty() ? QVariant() : QVariant(toolTip));
    return true;
}

void QtListBox::setRowResult(std::int32_t row, controls::RowMark mark, const std::u16string& toolTip) {
    QListWidgetItem* item = row >= 0 ? list_.item(row) : nullptr;
    if (!item) throwInvalidValue(&list_);
    if (!storeResult(*item, mark, toQ(toolTip))) return;
    if (waitingForBeat()) {
        // Drawn where the row is once the waiting current row has scrolled
        // the view.
        pendingRedraws_.push_back(row);
        beat_->schedule();
        return;
    }
    redrawRow(row);
}

void QtListBox::setRowResults(std::int32_t first, std::int32_t last, controls::RowMark mark,
                              const std::u16string& toolTip) {
    if (last < first) return;
    if (first < 0 || last >= list_.count()) throwInvalidValue(&list_);
    const QString tip = toQ(toolTip);
    bool changed = false;
    for (std::int32_t row = first; row <= last; ++row) changed = storeResult(*list_.item(row), mark, tip) || changed;
    // One update for all, wherever the view has scrolled to by the paint.
    if (changed) list_.viewport()->update();
}

void QtListBox::redrawRow(std::int32_t row) const {
    if (const QListWidgetItem* item = list_.item(row)) list_.viewport()->update(list_.visualItemRect(item));
}

controls::RowMark QtListBox::rowMark(std::int32_t row) const {
    const QListWidgetItem* item = row >= 0 ? list_.item(row) : nullptr;
    if (!item) return controls::RowMark::None;
    return static_cast<controls::RowMark>(item->data(kMarkRole).toInt());
}

void QtListBox::clearRowResults() {
    pendingRedraws_.clear();
    {
        // As for one result: no row changes its size, so the view is not
        // told of each; one update draws them all again.
        const QSignalBlocker quiet(list_.model());
        for (int row = 0, count = list_.count(); row < count; ++row) {
            QListWidgetItem* item = list_.item(row);
            if (!item->data(kMarkRole).isValid() && item->toolTip().isEmpty()) continue;
            item->setData(kMarkRole, QVariant());
            item->setData(Qt::DecorationRole, QVariant());
            item->setToolTip(QString());
            item->setData(Qt::AccessibleDescriptionRole, QVariant());
        }
    }
    list_.viewport()->update();
}

std::u16string QtListBox::rowToolTip(std::int32_t row) const {
    const QListWidgetItem* item = row >= 0 ? list_.item(row) : nullptr;
    return item ? fromQ(item->toolTip()) : std::u16string();
}

}  // namespace morvel::qt
