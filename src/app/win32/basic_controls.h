#pragma once
// The control interfaces over the standard Win32 controls. Each adapter
// holds the control's window and its name, the source of its errors.
#include <cstdint>
#include <string>
#include <vector>

#include "app/win32/win32_api.h"
#include "app/controls.h"
#include "app/win32/paint_beat.h"

namespace morvel::win32 {

// A read-only EDIT: the user can select and copy, not type.
class Win32TextBox final : public controls::TextBox {
public:
    Win32TextBox(HWND edit, std::u16string name);
    std::u16string text() const override;
    void setText(const std::u16string& text) override;

private:
    HWND edit_;
    std::u16string name_;
};

// A push button whose caption the program sets.
class Win32CommandButton final : public controls::CommandButton {
public:
    explicit Win32CommandButton(HWND button) : button_(button) {}
    std::u16string caption() const override;
    void setCaption(const std::u16string& caption) override;

private:
    HWND button_;
};

// A BS_3STATE button: the window toggles it itself on a click (see
// clicked), so that the grey state never comes back by clicking.
class Win32CheckBox final : public controls::CheckBox {
public:
    Win32CheckBox(HWND button, std::u16string name);
    std::int16_t value() const override;
    void setValue(std::int16_t value) override;
    // The user's click: checked becomes unchecked, anything else checked.
    void clicked();
    HWND window() const { return button_; }

private:
    HWND button_;
    std::u16string name_;
};

// Makes the checked buttons of the group its only tab stops. The buttons
// do so themselves as they are checked on some systems, not on all.
void tabStopOnChecked(const std::vector<HWND>& group);

// A BS_AUTORADIOBUTTON of the window's one group, which lists every
// button of the group, this one included.
class Win32OptionButton final : public controls::OptionButton {
public:
    Win32OptionButton(HWND button, std::vector<HWND> group);
    bool value() const override;
    void setValue(bool selected) override;

private:
    HWND button_;
    std::vector<HWND> group_;
};

// A CBS_DROPDOWN combo box. Typing into its field leaves no entry selected
// (see edited), which the system's combo box alone does not promise.
class Win32ComboBox final : public controls::ComboBox {
public:
    Win32ComboBox(HWND combo, std::u16string name);
    std::int16_t listIndex() const override;
    void setListIndex(std::int16_t index) override;
    std::int32_t listCount() const override;
    std::u16string text() const override;
    // CBN_EDITCHANGE: the user changed the field's text.
    void edited();
    HWND window() const { return combo_; }

private:
    HWND combo_;
    std::u16string name_;
    bool editing_ = false;
};

// An unsorted LBS_EXTENDEDSEL LISTBOX (Ctrl+click and Shift+click select
// several rows; its current row is the one with the caret), drawn by the
// window (owner-draw, with its strings): each row's result is a small round
// mark before its text, in a colour and with a shape of its own. The
// window's layout sets the rows' height, at every DPI the window is laid out
// for.
class Win32ListBox final : public controls::ListBox {
public:
    Win32ListBox(HWND list, std::u16string name);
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
    void setRowResult(std::int32_t row, controls::RowMark mark, const std::u16string& toolTip) override;
    void setRowResults(std::int32_t first, std::int32_t last, controls::RowMark mark,
                       const std::u16string& toolTip) override;
    controls::RowMark rowMark(std::int32_t row) const override;
    std::u16string rowToolTip(std::int32_t row) const override;
    void clearRowResults() override;

    // WM_DRAWITEM for the list.
    void drawItem(const DRAWITEMSTRUCT& item) const;
    // The row under a point of the list's client area; -1 for none.
    std::int32_t rowAt(POINT client) const;
    HWND window() const { return list_; }

    // The row selection is drawn on the window's beat while it is busy.
    void followBeat(PaintBeat& beat) { beat_ = &beat; }

private:
    struct Result {
        controls::RowMark mark = controls::RowMark::None;
        std::u16string toolTip;
    };
    HWND list_;
    std::u16string name_;
    std::vector<Result> results_;  // by row, as far as any was set
    PaintBeat* beat_ = nullptr;
};

}  // namespace morvel::win32
