#pragma once
// The file list: a plain list that hands file names dropped on it to the
// program instead of handling the drop itself.
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

namespace morvel::qt {

class FileListWidget final : public QListWidget {
public:
    using DropHandler = std::function<void(const std::vector<std::u16string>& fileNames)>;

    explicit FileListWidget(QWidget* parent = nullptr);
    void setDropHandler(DropHandler handler) { onDrop_ = std::move(handler); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DropHandler onDrop_;
};

}  // namespace morvel::qt
