/*
 * Wraps standard Win32 controls by sending them messages, so text, check state, selection and row
 * order live in the system controls and are read back on each call. What the controls cannot hold
 * is kept here, above all the list box's results_, a vector by row that may be shorter than the
 * list but must shrink and shift with it. Setters check their range and throw under the control's
 * name before they change anything. For painting, drawItem takes the mark from results_ and the
 * text from the control, so a setter that changes a result also invalidates what must be redrawn.
 */
#include "app/win32/basic_controls.h"

#include <algorithm>
#include <utility>

namespace morvel::win32 {

Win32TextBox::Win32TextBox(HWND edit, std::u16string name) : edit_(edit), name_(std::move(name)) {}

std::u16string Win32TextBox::text() const { return windowText(edit_); }

void Win32TextBox::setText(const std::u16string& text) {
    SetWindowTextW(edit_, wide(text));
    // A long path shows its beginning, the drive or root first.
    SendMessageW(edit_, EM_SETSEL, 0, 0);
    // EM_SETSEL moves the caret but does not scroll, so without this the field could stay scrolled
    // to where it was.
    SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

std::u16string Win32CommandButton::caption() const { return windowText(button_); }

void Win32CommandButton::setCaption(const std::u16string& caption) { SetWindowTextW(button_, wide(caption)); }

Win32CheckBox::Win32CheckBox(HWND button, std::u16string name) : button_(button), name_(std::move(name)) {}

std::int16_t Win32CheckBox::value() const {
    switch (SendMessageW(button_, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED: return 1;
        case BST_INDETERMINATE: return 2;
        default: return 0;
    }
}

void Win32CheckBox::setValue(std::int16_t value) {
    // Indexed by the value itself: 0 unchecked, 1 checked, 2 grey, the reverse of value().
    static constexpr WPARAM states[] = {BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE};
    if (value < 0 || value > 2) throwInvalidValue(name_);
    SendMessageW(button_, BM_SETCHECK, states[value], 0);
}

// From 0 or 2 the click leads to 1, and from 1 to 0, so a grey box is checked first and never
// turns grey again this way.
void Win32CheckBox::clicked() { SendMessageW(button_, BM_SETCHECK, value() == 1 ? BST_UNCHECKED : BST_CHECKED, 0); }

Win32OptionButton::Win32OptionButton(HWND button, std::vector<HWND> group)
    : button_(button), group_(std::move(group)) {}

bool Win32OptionButton::value() const { return SendMessageW(button_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void tabStopOnChecked(const std::vector<HWND>& group) {
    for (HWND button : group) {
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        const LONG_PTR wanted = checked ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        // The style is written only where the bit has to change.
        if (wanted != style) SetWindowLongPtrW(button, GWL_STYLE, wanted);
    }
}

void Win32OptionButton::setValue(bool selected) {
    if (!selected) {
        // The program may leave the group with none selected.
        SendMessageW(button_, BM_SETCHECK, BST_UNCHECKED, 0);
        tabStopOnChecked(group_);
        return;
    }
    // BM_SETCHECK alone leaves the others of the group checked; a click
    // would clear them but also move the focus.
    for (HWND other : group_) {
        // The others are cleared before this button is checked, so the group does not pass through
        // a state with two checked.
        if (other != button_) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessageW(button_, BM_SETCHECK, BST_CHECKED, 0);
    // Must come after the check messages, because it reads the new check states back from the
    // buttons.
    tabStopOnChecked(group_);
}

Win32ComboBox::Win32ComboBox(HWND combo, std::u16string name) : combo_(combo), name_(std::move(name)) {}

std::int16_t Win32ComboBox::listIndex() const {
    const LRESULT index = SendMessageW(combo_, CB_GETCURSEL, 0, 0);
    return static_cast<std::int16_t>(index == CB_ERR ? -1 : index);
}

void Win32ComboBox::setListIndex(std::int16_t index) {
    // -1 is valid and means no entry; in an empty list it is the only value accepted.
    if (index < -1 || index >= listCount()) throwInvalidValue(name_);
    // While this is set, edited() returns at once, so a change made by the program is not taken
    // for the user's typing.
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
    // With no entry selected there is nothing to undo, so only the first keystroke after a pick
    // goes through the steps below.
    if (editing_ || SendMessageW(combo_, CB_GETCURSEL, 0, 0) == CB_ERR) return;
    editing_ = true;
    // Text and caret have to be saved before the selection is dropped, since that empties the
    // field. With "zip" picked and an "x" typed after it, "zipx" and caret 4 are saved, the index
    // becomes -1, and both are put back, so the user notices nothing.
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
    // One more than the length, for the terminating null that LB_GETTEXT writes.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer.data()));
    if (copied == LB_ERR) return {};
    // LB_GETTEXTLEN may report more than the real length, so the count actually copied decides; it
    // leaves out the null.
    buffer.resize(static_cast<std::size_t>(copied));
    return fromWide(buffer);
}

std::int32_t Win32ListBox::listIndex() const {
    const LRESULT row = SendMessageW(list_, LB_GETCARETINDEX, 0, 0);
    // The caret row counts only if it is selected too. With rows 2 and 5 selected and the caret on
    // 7 this gives -1, while currentRow gives 7. LB_GETSEL answers 0 for an unselected row and a
    // negative value on failure, hence the <= 0.
    if (row == LB_ERR || row < 0 || SendMessageW(list_, LB_GETSEL, static_cast<WPARAM>(row), 0) <= 0) return -1;
    return static_cast<std::int32_t>(row);
}

std::int32_t Win32ListBox::currentRow() const {
    // An empty list still answers 0.
    const LRESULT row = SendMessageW(list_, LB_GETCARETINDEX, 0, 0);
    return row == LB_ERR || row < 0 || row >= listCount() ? -1 : static_cast<std::int32_t>(row);
}

void Win32ListBox::setListIndex(std::int32_t row) {
    if (row < -1 || row >= listCount()) throwInvalidValue(name_);
    // beat_ is null until followBeat is called; a list without a beat just changes its selection.
    if (beat_) beat_->hold(list_);
    // A list of several selected rows takes no LB_SETCURSEL.
    SendMessageW(list_, LB_SETSEL, FALSE, -1);
    // For -1 all rows are now deselected and the caret stays where it was.
    if (row < 0) return;
    SendMessageW(list_, LB_SETSEL, TRUE, row);
    // FALSE scrolls the list until the whole row is in view, not just a part of it.
    SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
}

std::vector<std::int32_t> Win32ListBox::selectedRows() const {
    const LRESULT count = SendMessageW(list_, LB_GETSELCOUNT, 0, 0);
    if (count == LB_ERR || count <= 0) return {};
    std::vector<int> rows(static_cast<std::size_t>(count));
    const LRESULT got =
        SendMessageW(list_, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    // Ascending and without duplicates, which is the order removeItems demands, so the result can
    // be passed straight to it.
    std::sort(rows.begin(), rows.end());
    return {rows.begin(), rows.end()};
}

void Win32ListBox::setSelected(std::int32_t row, bool selected) {
    if (row < 0 || row >= listCount()) throwInvalidValue(name_);
    SendMessageW(list_, LB_SETSEL, selected ? TRUE : FALSE, row);
    // The caret moves even when the row is deselected: after setSelected(4, false), currentRow is
    // 4 and listIndex is -1.
    SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(row), FALSE);
}

void Win32ListBox::removeItems(const std::vector<std::int32_t>& rows) {
    const std::int32_t count = listCount();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The whole argument is checked before the first deletion, so a bad one leaves the list
        // untouched. {1, 3} passes; {3, 1} and {3, 3} throw.
        if (rows[i] < 0 || rows[i] >= count || (i > 0 && rows[i] <= rows[i - 1])) throwInvalidValue(name_);
    }
    if (rows.empty()) return;
    // Last first, so that the places of the rows before stay as given; one
    // repaint for all.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    // Removing {1, 3} from A B C D E deletes D, then B, and leaves A C E; going forward, the
    // second deletion would hit E.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        SendMessageW(list_, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
        // A row's result goes with it.
        if (static_cast<std::size_t>(*it) < results_.size()) results_.erase(results_.begin() + *it);
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    // Switching drawing back on does not repaint what changed meanwhile, so the list is
    // invalidated as well.
    InvalidateRect(list_, nullptr, TRUE);
}

void Win32ListBox::clear() {
    SendMessageW(list_, LB_RESETCONTENT, 0, 0);
    // Otherwise rows added later would show the marks of the old ones.
    results_.clear();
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

void Win32ListBox::setRowResult(std::int32_t row, controls::RowMark mark, const std::u16string& toolTip) {
    if (row < 0 || row >= listCount()) throwInvalidValue(name_);
    // Grows only as far as needed; rows skipped over get an empty result. With 2 results stored
    // and row 5 given, the size becomes 6 and rows 2 to 4 have no mark.
    if (results_.size() <= static_cast<std::size_t>(row)) results_.resize(static_cast<std::size_t>(row) + 1);
    results_[static_cast<std::size_t>(row)] = {mark, toolTip};
    RECT rect{};
    if (SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect)) != LB_ERR)
        InvalidateRect(list_, &rect, TRUE);
}

void Win32ListBox::setRowResults(std::int32_t first, std::int32_t last, controls::RowMark mark,
                                 const std::u16string& toolTip) {
    // An empty range is no error, and it is tested before the bounds so that (0, -1) passes on an
    // empty list.
    if (last < first) return;
    if (first < 0 || last >= listCount()) throwInvalidValue(name_);
    if (results_.size() <= static_cast<std::size_t>(last)) results_.resize(static_cast<std::size_t>(last) + 1);
    // last is included, hence the + 1: first 2 and last 4 fill rows 2, 3 and 4.
    std::fill(results_.begin() + first, results_.begin() + last + 1, Result{mark, toolTip});
    // One invalidation for all: one per row costs a round trip to the
    // system each, seconds for a long list.
    InvalidateRect(list_, nullptr, TRUE);
}

controls::RowMark Win32ListBox::rowMark(std::int32_t row) const {
    // A row beyond the stored results simply has none, so unlike the setters this does not throw;
    // drawItem relies on it for each row.
    if (row < 0 || static_cast<std::size_t>(row) >= results_.size()) return controls::RowMark::None;
    return results_[static_cast<std::size_t>(row)].mark;
}

std::u16string Win32ListBox::rowToolTip(std::int32_t row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= results_.size()) return {};
    return results_[static_cast<std::size_t>(row)].toolTip;
}

void Win32ListBox::clearRowResults() {
    if (results_.empty()) return;
    results_.clear();
    InvalidateRect(list_, nullptr, TRUE);
}

std::int32_t Win32ListBox::rowAt(POINT client) const {
    const LRESULT hit = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
    if (HIWORD(hit) != 0) return -1;  // outside every row
    const auto row = static_cast<std::int32_t>(LOWORD(hit));
    // An index the list does not have, such as 0 in an empty list, counts as no row too.
    return row < listCount() ? row : -1;
}

namespace {

// Where a row of that height draws its mark: the margin before it, its side
// as drawMark takes it, and where the row's text begins. At 16 pixels: 2,
// 14 and 20.
struct MarkPlace {
    int margin, side, textLeft;
};
MarkPlace markPlace(int rowHeight) {
    const int margin = rowHeight / 8;
    const int side = std::max(1, rowHeight * 7 / 8);
    // The gap after the mark is about 3/16 of the height, rounded, and at least 3. A row of 32
    // pixels gives margin 4, side 28 and gap 6, so the text begins at 4 + 28 + 1 + 6 = 39.
    return {margin, side, margin + side + 1 + std::max(3, (rowHeight * 3 + 8) / 16)};
}

COLORREF markColour(controls::RowMark mark) {
    switch (mark) {
        case controls::RowMark::Done: return RGB(0, 150, 0);
        case controls::RowMark::Refused: return RGB(215, 130, 0);
        case controls::RowMark::Failed: return RGB(210, 0, 0);
        case controls::RowMark::Skipped: return RGB(128, 128, 128);
        case controls::RowMark::Stopped: return RGB(40, 60, 180);
        case controls::RowMark::LeftAsItIs: return RGB(0, 140, 150);
        // Not blue: the row in progress is the selected one, and a blue
        // mark would vanish in the selection's blue.
        case controls::RowMark::Running: return RGB(140, 50, 170);
        case controls::RowMark::None: break;
    }
    // Not reached in drawing, as drawItem skips rows marked None.
    return 0;
}

// The mark in a square of side d at (x, y): a coloured disc with a white
// sign, drawn d + 1 pixels across.
void drawMark(HDC dc, controls::RowMark mark, int x, int y, int d) {
    HBRUSH brush = CreateSolidBrush(markColour(mark));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    // No outline, so the disc is the brush's colour alone. The DC's own pen is kept from this
    // first selection; the pens selected later are not restored.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, x, y, x + d + 1, y + d + 1);
    HPEN pen = CreatePen(PS_SOLID, std::max(1, d / 8), RGB(255, 255, 255));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Turns fractions of the side into pixels, cut to whole ones: with d = 14, (0.28, 0.53)
    // becomes 3 right and 7 down of the corner. The signs thus scale with the row.
    const auto at = [&](double fx, double fy) { return POINT{x + static_cast<int>(fx * d), y + static_cast<int>(fy * d)}; };
    const auto line = [&](POINT a, POINT b) {
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
    };
    switch (mark) {
        case controls::RowMark::Done:
            line(at(0.28, 0.53), at(0.44, 0.70));
            line(at(0.44, 0.70), at(0.73, 0.31));
            break;
        case controls::RowMark::Refused:
            line(at(0.5, 0.25), at(0.5, 0.58));
            line(at(0.5, 0.72), at(0.5, 0.78));
            break;
        case controls::RowMark::Failed:
            line(at(0.31, 0.31), at(0.69, 0.69));
            line(at(0.69, 0.31), at(0.31, 0.69));
            break;
        case controls::RowMark::Skipped: line(at(0.28, 0.5), at(0.72, 0.5)); break;
        case controls::RowMark::Stopped: {
            const POINT a = at(0.34, 0.34), b = at(0.66, 0.66);
            // Rectangle leaves out its right and bottom edges, so 1 is added to include the corner
            // b.
            Rectangle(dc, a.x, a.y, b.x + 1, b.y + 1);
            break;
        }
        case controls::RowMark::LeftAsItIs:
            line(at(0.28, 0.40), at(0.72, 0.40));
            line(at(0.28, 0.60), at(0.72, 0.60));
            break;
        case controls::RowMark::Running: {
            const POINT triangle[] = {at(0.38, 0.28), at(0.74, 0.5), at(0.38, 0.72)};
            SelectObject(dc, GetStockObject(NULL_PEN));
            Polygon(dc, triangle, 3);
            break;
        }
        case controls::RowMark::None: break;
    }
    // The DC must get its own pen and brush back before ours are deleted, since GDI objects may
    // not be deleted while selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

}  // namespace

void Win32ListBox::drawItem(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    // The system sends -1 for an empty list, where only the focus can be shown.
    if (item.itemID == static_cast<UINT>(-1)) {
        if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rect);
        return;
    }
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    // Filled first, over the full row, to wipe the earlier selection colour and mark; all else is
    // drawn on top.
    FillRect(dc, &rect, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The layout makes the rows as high as the text at the window's DPI (16
    // pixels at 96 dpi), and the mark, its margin and the room after it
    // scale with them.
    const MarkPlace place = markPlace(rect.bottom - rect.top);
    const auto row = static_cast<std::int32_t>(item.itemID);
    const controls::RowMark mark = rowMark(row);
    if (mark != controls::RowMark::None)
        drawMark(dc, mark, rect.left + place.margin, rect.top + (rect.bottom - rect.top - place.side) / 2, place.side);
    RECT text = rect;
    text.left += place.textLeft;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::u16string name = list(row);
    // DT_NOPREFIX keeps an ampersand in a name as it is, instead of underlining the next letter.
    DrawTextW(dc, wide(name), static_cast<int>(name.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &rect);
}

}  // namespace morvel::win32
