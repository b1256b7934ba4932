#pragma once
// The file list: a plain list that hands file names dropped on it to the
// program instead of handling the drop itself, and hands on its editing:
// Delete and Backspace, and a context menu, also from the keyboard (the
// Menu key, Shift+F10). It shows a frame while it has the keyboard focus
// (see focus_frame.h), also when it holds no row.
#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/packers_setting.h"

namespace morvel::qt {

class FileListWidget final : public QListWidget {
public:
    using DropHandler = std::function<void(const std::vector<std::u16string>& fileNames)>;

    // What the keys and the context menu (form::kListMenu) do; the menu
    // asks whether Remove, Clear list, Restore from backup and Open
    // containing folder can be chosen, and the "Packers at once" entries,
    // each time it opens.
    struct EditHandlers {
        std::function<void()> remove, clear, addFiles, addFolder, restore, openFolder, packerOptions;
        std::function<bool()> canRemove, canClear, canRestore, canOpenFolder;
        std::function<std::vector<PackersMenuEntry>()> packersMenu;
        std::function<void(std::int32_t setting)> choosePackers;
    };

    explicit FileListWidget(QWidget* parent = nullptr);
    void setDropHandler(DropHandler handler) { onDrop_ = std::move(handler); }
    void setEditHandlers(EditHandlers handlers) { edit_ = std::move(handlers); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    DropHandler onDrop_;
    EditHandlers edit_;
};

}  // namespace morvel::qt
