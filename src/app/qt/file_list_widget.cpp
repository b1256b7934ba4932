#include "app/qt/file_list_widget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "app/form_table.h"
#include "app/qt/focus_frame.h"
#include "app/qt/qt_text.h"
#include "app/qt/uri_list.h"

namespace morvel::qt {
namespace {

const QString kUriList = QStringLiteral("text/uri-list");

std::vector<std::u16string> droppedFileNames(const QMimeData* data) {
    if (!data || !data->hasFormat(kUriList)) return {};
    return localFileNamesFromUriList(data->data(kUriList));
}

}  // namespace

FileListWidget::FileListWidget(QWidget* parent) : QListWidget(parent) {
    // The list's own drop handling would try to place items in its model.
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Every row is one line of text: measuring one row serves them all, so a
    // drop of 100,000 names does not lay out 100,000 texts.
    setUniformItemSizes(true);
    setViewportMargins(kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth);
}

// A drag that carries no local file is refused from the start, so text or
// web links dragged over the list show the "no drop" cursor.
void FileListWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFileNames(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileListWidget::dragMoveEvent(QDragMoveEvent* event) {
    // Anywhere on the list is a place to drop, rows and empty space alike.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void FileListWidget::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

void FileListWidget::dropEvent(QDropEvent* event) {
    const std::vector<std::u16string> names = droppedFileNames(event->mimeData());
    if (names.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop_) onDrop_(names);
}

void FileListWidget::keyPressEvent(QKeyEvent* event) {
    // The desktop's other key for a context menu; Qt itself turns only the
    // Menu key into one.
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        event->accept();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menuEvent);
        return;
    }
    const bool removes = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (removes && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (edit_.remove) edit_.remove();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FileListWidget::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("lstFilesMenu"));
    auto add = [&](form::ListMenuEntry entry, const std::function<void()>& run, const std::function<bool()>& can) {
        QAction* action = menu.addAction(toQ(std::u16string(form::kListMenu[entry])));
        action->setEnabled(static_cast<bool>(run) && (!can || can()));
        return std::make_pair(action, run);
    };
    const auto entries = {add(form::kListRemove, edit_.remove, edit_.canRemove),
                          add(form::kListClear, edit_.clear, edit_.canClear),
                          add(form::kListAddFiles, edit_.addFiles, {}),
                          add(form::kListAddFolder, edit_.addFolder, {})};
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard: at the current row, or the view's corner, with
        // the first entry that can be chosen active, so that the arrows and
        // a screen reader start from it. It is made active once the menu
        // is up: opening it clears the active entry.
        const QRect row = visualItemRect(currentItem());
        at = viewport()->mapToGlobal(row.isValid() ? row.bottomLeft() : QPoint(0, 0));
        QTimer::singleShot(0, &menu, [&menu] {
            for (QAction* action : menu.actions()) {
                if (action->isEnabled() && !action->isSeparator()) {
                    menu.setActiveAction(action);
                    return;
                }
            }
        });
    }
    // The chosen entry runs after the menu has closed, so that a dialog it
    // opens is not a child of the menu's loop.
    QAction* chosen = menu.exec(at);
    for (const auto& [action, run] : entries) {
        if (action == chosen && run) run();
    }
}

bool FileListWidget::event(QEvent* event) {
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::Paint) paintFocusBand(*this);
    return handled;
}

// The view draws only its current row anew on a change of focus.
void FileListWidget::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    update();
}

void FileListWidget::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    update();
}

}  // namespace morvel::qt
