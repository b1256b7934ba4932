#pragma once
// The file list behind the program's list box interface.
//
// While the window's paints follow a beat (during a run), the current row
// the program sets and the rows whose result changed are brought into the
// widget on the beat, not at once: a run moves the selection once per file,
// several times a beat, and each move makes the view work out its scrolling
// and selection anew although only the last one is ever seen. The program
// reads the row it set; the widget has it before it handles its next event
// (a click, a key) and before the next paint.
//
// While the list does not have the keyboard focus its current row is kept
// here, not in the view: the view tells a screen reader that its current
// row has the focus (a focus event on each move, and a focused state), which
// would pull the reader away from the control the user is on, as a run
// started from Compress moves the current row file by file. The view gets
// the row back when the list takes the focus.
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QItemSelectionModel>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls.h"
#include "app/qt/paint_beat.h"

namespace morvel::qt {

// Extended selection: Ctrl+click and Shift+click select several rows.
class QtListBox final : public controls::ListBox {
public:
    explicit QtListBox(QListWidget& list);
    ~QtListBox() override;
    QtListBox(const QtListBox&) = delete;
    QtListBox& operator=(const QtListBox&) = delete;

    std::int32_t listCount() const override;
    std::u16string list(std::int32_t row) const override;
    std::int32_t listIndex() const override;
    std::int32_t currentRow() const override;
    void setListIndex(std::int32_t row) override;
    void addItems(const std::vector<std::u16string>& rows) override;
    std::vector<std::int32_t> selectedRows() const override;
    void setSelected(std::int32_t row, bool selected) override;
    void removeItems(const std::vector<std::int32_t>& rows) override;
    void clear() override;
    // A small round icon before the row's text, in a colour and with a
    // shape of its own per result, so that it does not rest on colour.
    void setRowResult(std::int32_t row, controls::RowMark mark, const std::u16string& toolTip) override;
    void setRowResults(std::int32_t first, std::int32_t last, controls::RowMark mark,
                       const std::u16string& toolTip) override;
    controls::RowMark rowMark(std::int32_t row) const override;
    std::u16string rowToolTip(std::int32_t row) const override;
    void clearRowResults() override;

    // Waits for the window's beat while it holds paints.
    void followBeat(PaintBeat& beat);

private:
    class Settler;

    // Every row keeps room for its mark.
    void markRoom();
    // Sets a row's result without telling the view; whether it changed.
    bool storeResult(QListWidgetItem& item, controls::RowMark mark, const QString& toolTip) const;
    // Brings the waiting current row and redraws into the widget.
    void settle() const;
    void select(std::int32_t row) const;
    // Makes the row current as the flags say, in the view when the list has
    // the focus, else here.
    void moveCurrent(std::int32_t row, QItemSelectionModel::SelectionFlags flags) const;
    // The list lost or took the keyboard focus: the current row leaves the
    // view or comes back to it.
    void focusChanged(bool focused) const;
    void redrawRow(std::int32_t row) const;
    bool waitingForBeat() const { return beat_ && beat_->holding(); }

    QListWidget& list_;
    std::unique_ptr<Settler> settler_;
    PaintBeat* beat_ = nullptr;
    // What waits for the beat: the current row to set and the rows to draw
    // again.
    mutable std::optional<std::int32_t> pendingRow_;
    mutable std::vector<std::int32_t> pendingRedraws_;
    // The current row while the list does not have the focus; it follows
    // its row when rows before it go.
    mutable QPersistentModelIndex resting_;
};

}  // namespace morvel::qt
