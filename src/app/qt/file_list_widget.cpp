#include "app/qt/file_list_widget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QActionGroup>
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
    struct Entry {
        std::function<void()> run;
        std::function<bool()> can;
    };
    // By form::ListMenuEntry; an empty text is a separator, and the last
    // entry is the "Packers at once" submenu.
    const Entry entries[form::kListPackers] = {
        {edit_.remove, edit_.canRemove}, {edit_.clear, edit_.canClear}, {edit_.addFiles, {}},
        {edit_.addFolder, {}},           {},                            {edit_.restore, edit_.canRestore},
        {edit_.openFolder, edit_.canOpenFolder}, {},                    {edit_.packerOptions, {}},
    };
    std::vector<std::pair<QAction*, std::function<void()>>> actions;
    for (std::size_t i = 0; i < form::kListPackers; ++i) {
        if (form::kListMenu[i].empty()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(toQ(std::u16string(form::kListMenu[i])));
        action->setEnabled(static_cast<bool>(entries[i].run) && (!entries[i].can || entries[i].can()));
        actions.emplace_back(action, entries[i].run);
    }
    // Checkable entries, one checked, so that a screen reader says which
    // count is in force.
    QMenu* packers = menu.addMenu(toQ(std::u16string(form::kListMenu[form::kListPackers])));
    packers->setObjectName(QStringLiteral("packersMenu"));
    std::vector<std::pair<QAction*, std::int32_t>> counts;
    if (edit_.packersMenu) {
        auto* group = new QActionGroup(packers);
        for (const PackersMenuEntry& entry : edit_.packersMenu()) {
            QAction* action = packers->addAction(toQ(entry.text));
            action->setCheckable(true);
            action->setChecked(entry.checked);
            group->addAction(action);
            counts.emplace_back(action, entry.setting);
        }
    }
    packers->setEnabled(!counts.empty() && static_cast<bool>(edit_.choosePackers));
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
    for (const auto& [action, run] : actions) {
        if (action == chosen && run) run();
    }
    for (const auto& [action, setting] : counts) {
        if (action == chosen && edit_.choosePackers) edit_.choosePackers(setting);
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
