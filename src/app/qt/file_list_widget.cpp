#include "app/qt/file_list_widget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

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

}  // namespace morvel::qt
