#include "app/win32/basic_controls.h"

#include <utility>

namespace morvel::win32 {

Win32TextBox::Win32TextBox(HWND edit, std::u16string name) : edit_(edit), name_(std::move(name)) {}

std::u16string Win32TextBox::text() const { return windowText(edit_); }

void Win32TextBox::setText(const std::u16string& text) {
    SetWindowTextW(edit_, wide(text));
    // A long path shows its beginning, the drive or root first.
    SendMessageW(edit_, EM_SETSEL, 0, 0);
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

Win32CheckBox::Win32CheckBox(HWND button, std::u16string name) : button_(button), name_(std::move(name)) {}

std::int16_t Win32CheckBox::value() const {
    switch (SendMessageW(button_, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED: return 1;
        case BST_INDETERMINATE: return 2;
        default: return 0;
    }
}

void Win32CheckBox::setValue(std::int16_t value) {
    static constexpr WPARAM states[] = {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE};
    if (value < 0 || value > 2) throwInvalidValue(name_);
    SendMessageW(button_, BM_SETCHECK, states[value], 0);
}

void Win32CheckBox::clicked() { SendMessageW(button_, BM_SETCHECK, value() == 1 ? BST_UNCHECKED : BST_CHECKED, 0); }

Win32OptionButton::Win32OptionButton(HWND button, std::vector<HWND> group)
    : button_(button), group_(std::move(group)) {}

bool Win32OptionButton::value() const { return SendMessageW(button_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Win32OptionButton::setValue(bool selected) {
    if (!selected) {
        // The program may leave the group with none selected.
        SendMessageW(button_, BM_SETCHECK, BST_UNCHECKED, 0);
        return;
    }
    // BM_SETCHECK alone leaves the others of the group checked; a click
    // would clear them but also move the focus.
    for (HWND other : group_) {
        if (other != button_) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageW(button_, BM_SETCHECK, BST_CHECKED, 0);
}

Win32ComboBox::Win32ComboBox(HWND combo, std::u16string name) : combo_(combo), name_(std::move(name)) {}

std::int16_t Win32ComboBox::listIndex() const {
    const LRESULT index = SendMessageW(combo_, CB_GETCURSEL, 0, 0);
    return static_cast<std::int16_t>(index == CB_ERR ? -1 : index);
}

void Win32ComboBox::setListIndex(std::int16_t index) {
    if (index < -1 || index >= listCount()) throwInvalidValue(name_);
    editing_ = true;
    // CB_SETCURSEL -1 also empties the field.
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // A picked entry longer than the field shows its beginning.
    SendMessageW(combo_, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
    editing_ = false;
}

std::int32_t Win32ComboBox::listCount() const {
    const LRESULT count = SendMessageW(combo_, CB_GETCOUNT, 0, 0);
    return static_cast<std::int32_t>(count == CB_ERR ? 0 : count);
}

std::u16string Win32ComboBox::text() const { return windowText(combo_); }

void Win32ComboBox::edited() {
    if (editing_ || SendMessageW(combo_, CB_GETCURSEL, 0, 0) == CB_ERR) return;
    editing_ = true;
    const std::u16string typed = windowText(combo_);
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(combo_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);  // empties the field
    SetWindowTextW(combo_, wide(typed));
    SendMessageW(combo_, CB_SETEDITSEL, 0, MAKELPARAM(selStart, selEnd));
    editing_ = false;
}

Win32ListBox::Win32ListBox(HWND list, std::u16string name) : list_(list), name_(std::move(name)) {}

std::int32_t Win32ListBox::listCount() const {
    const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    return static_cast<std::int32_t>(count == LB_ERR ? 0 : count);
}

std::u16string Win32ListBox::list(std::int32_t row) const {
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR || length <= 0) return {};
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == LB_ERR) return {};
    buffer.resize(static_cast<std::size_t>(copied));
    return fromWide(buffer);
}

std::int32_t Win32ListBox::listIndex() const {
    const LRESULT row = SendMessageW(list_, LB_GETCURSEL, 0, 0);
    return static_cast<std::int32_t>(row == LB_ERR ? -1 : row);
}

void Win32ListBox::setListIndex(std::int32_t row) {
    if (row < -1 || row >= listCount()) throwInvalidValue(name_);
    if (beat_) beat_->hold(list_);
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void Win32ListBox::addItems(const std::vector<std::u16string>& rows) {
    if (rows.empty()) return;
    // One repaint for the whole batch: a dropped folder tree can bring
    // thousands of rows.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    for (const auto& row : rows) SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(row)));
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
}

}  // namespace morvel::win32
