#include "app/win32/window_layout.h"

#include <commctrl.h>
#include <richedit.h>

#include <map>
#include <span>
#include <utility>
#include <vector>

#include "app/win32/dpi.h"
#include "app/win32/rich_text_box.h"

namespace morvel::win32 {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFrame = kChild | BS_GROUPBOX;
// A click is handled by the window, which keeps the grey state out of the
// user's cycle.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_3STATE;
// Only the checked option button is a tab stop, so that Tab into the group
// lands on it (see tabStopOnChecked); the initial one is made with it.
constexpr DWORD kOption = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
// The height covers the drop-down list as well: the field keeps its own.
constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;

struct ControlClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;  // the list and the text field get the sunken edge of their kind
};

ControlClass classOf(form::Kind kind) {
    switch (kind) {
        case form::Kind::Frame: return {WC_BUTTONW, kFrame, 0};
        case form::Kind::ListBox:
            return {WC_LISTBOXW,
                    kChild | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_HASSTRINGS |
                        LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED,
                    WS_EX_CLIENTEDGE};
        case form::Kind::TextBox:
            return {WC_EDITW, kChild | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE};
        case form::Kind::PushButton: return {WC_BUTTONW, kChild | WS_TABSTOP | BS_PUSHBUTTON, 0};
        case form::Kind::CheckBox: return {WC_BUTTONW, kCheck, 0};
        case form::Kind::OptionButton: return {WC_BUTTONW, kOption, 0};
        case form::Kind::Label: return {WC_STATICW, kLabel, 0};
        case form::Kind::ComboBox: return {WC_COMBOBOXW, kCombo, 0};
        case form::Kind::RichTextBox:
            return {richEditClass(), kChild | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0};
    }
    return {WC_STATICW, kChild, 0};
}

// Room for the list below a combo's field, in twips: a few rows of the
// dialog font.
constexpr int kComboListTwips = 3000;

// A text that must show whole in a room so many pixels wide.
struct TextRoom {
    HWND control;
    std::u16string text;
    LONG room;
};

// A smaller font than `font` with which every text fits its room, or null
// when they fit already: the places were drawn for a smaller dialog font
// than many systems use. One font for all the texts, so that the controls
// that get it still look alike.
HFONT fittingFont(const std::vector<TextRoom>& texts, HFONT font) {
    if (texts.empty()) return nullptr;
    HDC dc = GetDC(texts.front().control);
    LOGFONTW look{};
    GetObjectW(font, sizeof look, &look);
    auto allFit = [&](HFONT candidate) {
        HGDIOBJ previous = SelectObject(dc, candidate);
        bool fit = true;
        for (const TextRoom& t : texts) {
            SIZE extent{};
            GetTextExtentPoint32W(dc, wide(t.text), static_cast<int>(t.text.size()), &extent);
            fit = fit && extent.cx <= t.room;
        }
        SelectObject(dc, previous);
        return fit;
    };
    HFONT smaller = nullptr;
    const LONG sign = look.lfHeight < 0 ? -1 : 1;
    while (!allFit(smaller ? smaller : font) && look.lfHeight * sign > 6) {
        if (smaller) DeleteObject(smaller);
        look.lfHeight -= sign;
        smaller = CreateFontIndirectW(&look);
        if (!smaller) break;
    }
    ReleaseDC(texts.front().control, dc);
    return smaller;
}

// A label's caption fits its client area.
std::vector<TextRoom> captionRooms(const std::vector<HWND>& labels) {
    std::vector<TextRoom> texts;
    for (HWND label : labels) {
        RECT r{};
        GetClientRect(label, &r);
        texts.push_back({label, windowText(label), r.right});
    }
    return texts;
}

// Each entry of a combo box fits the field's edit, less the margin of a
// pixel or two it keeps at either end.
std::vector<TextRoom> entryRooms(const std::vector<HWND>& combos) {
    constexpr LONG kEditMargins = 4;
    std::vector<TextRoom> texts;
    for (HWND combo : combos) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (!GetComboBoxInfo(combo, &info)) continue;
        const LONG room = info.rcItem.right - info.rcItem.left - kEditMargins;
        const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            if (length <= 0) continue;
            std::wstring entry(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
            entry.resize(static_cast<std::size_t>(length));
            texts.push_back({combo, fromWide(entry), room});
        }
    }
    return texts;
}

// A drop-down combo box sizes its field by its font; this makes the field
// exactly as high as its place. The field's height follows the item height
// set for it, though not always one to one (Wine answers the item height
// asked for plus two), so the height asked for is corrected from what the
// field then measures.
void fitComboField(HWND combo, int height) {
    auto fieldHeight = [combo] {
        RECT r{};
        GetWindowRect(combo, &r);
        return static_cast<int>(r.bottom - r.top);
    };
    const LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    if (item == CB_ERR) return;
    int asked = static_cast<int>(item);
    for (int round = 0; round < 3; ++round) {
        const int off = height - fieldHeight();
        if (off == 0 || asked + off < 1) return;
        asked += off;
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), asked);
    }
}

// The rows of the owner-drawn list as high as its font needs, and no less
// than the result mark before each row at this DPI.
void fitListRows(HWND list, HFONT font, int dpi) {
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    const LONG height = std::max<LONG>(metrics.tmHeight + 2, MulDiv(16, dpi, 96));
    SendMessageW(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(height, 0));
}

// The label of each combo box. A screen reader names a control without a
// caption of its own by the static text just before it in the z-order, so
// each label is made directly before its combo box; labels take no focus,
// so Tab and the groups stay as the tab indexes say.
constexpr std::pair<std::u16string_view, std::u16string_view> kComboLabels[] = {
    {u"cboCompression", u"Label1"},
    {u"cboSilence", u"Label2"},
};

std::u16string_view labelOf(std::u16string_view combo) {
    for (const auto& [box, label] : kComboLabels) {
        if (box == combo) return label;
    }
    return {};
}

bool isComboLabel(std::u16string_view name) {
    for (const auto& [box, label] : kComboLabels) {
        if (label == name) return true;
    }
    return false;
}

void fill(HWND combo, std::span<const std::u16string_view> entries) {
    for (std::u16string_view entry : entries) {
        const std::u16string text(entry);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Starts with no entry selected and an empty field.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

}  // namespace

std::u16string controlName(int id) {
    const int row = id - controlId(form::kControls.front().name);
    if (row < 0 || row >= static_cast<int>(form::kControls.size())) return {};
    return std::u16string(form::kControls[static_cast<std::size_t>(row)].name);
}

ControlFonts::~ControlFonts() { replace({}); }

void ControlFonts::replace(Set fonts) {
    for (HFONT font : {fonts_.dialog, fonts_.labels, fonts_.entries}) {
        if (font) DeleteObject(font);
    }
    fonts_ = fonts;
}

WindowControls buildWindowControls(HWND window, UINT dpi, ControlFonts& fonts) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    std::map<std::u16string_view, HWND> made;
    // Created in keyboard order, lowest tab index first: the order of
    // creation is the order Tab moves in. The first control opens the
    // window's first group; the first option button opens the option
    // group, which the end of the controls closes.
    bool first = true, firstOption = true;
    std::vector<const form::Control*> order;
    for (const form::Control* c : form::inTabOrder()) {
        if (isComboLabel(c->name)) continue;
        if (const std::u16string_view label = labelOf(c->name); !label.empty()) order.push_back(&form::control(label));
        order.push_back(c);
    }
    for (const form::Control* c : order) {
        ControlClass kind = classOf(c->kind);
        if (first) kind.style |= WS_GROUP;
        if (c->name == form::kInitialOption) kind.style |= WS_TABSTOP;
        if (c->kind == form::Kind::OptionButton && firstOption) {
            kind.style |= WS_GROUP;
            firstOption = false;
        }
        first = false;
        const std::u16string caption(c->caption);
        // Placed by the layout below, at the window's DPI.
        HWND control = CreateWindowExW(kind.exStyle, kind.className, wide(caption), kind.style, 0, 0, 0, 0, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(c->name))), instance,
                                       nullptr);
        if (!control) {
            throw Error(static_cast<std::int32_t>(GetLastError()), std::u16string(c->name),
                        u"Cannot create the control");
        }
        if (c->kind == form::Kind::ComboBox) fill(control, c->entries);
        made[c->name] = control;
    }

    WindowControls w{};
    w.Frame1 = made.at(u"Frame1");
    w.lstFiles = made.at(u"lstFiles");
    w.Frame2 = made.at(u"Frame2");
    w.txtUPXSource = made.at(u"txtUPXSource");
    w.cmdUPXSourceBrowse = made.at(u"cmdUPXSourceBrowse");
    w.Frame3 = made.at(u"Frame3");
    w.chkSubfolders = made.at(u"chkSubfolders");
    w.chkPortable = made.at(u"chkPortable");
    w.chkBackups = made.at(u"chkBackups");
    w.optCompress = made.at(u"optCompress");
    w.optTest = made.at(u"optTest");
    w.optDecompress = made.at(u"optDecompress");
    w.optList = made.at(u"optList");
    w.Label1 = made.at(u"Label1");
    w.Label2 = made.at(u"Label2");
    w.cboCompression = made.at(u"cboCompression");
    w.cboSilence = made.at(u"cboSilence");
    w.cmdCompress = made.at(u"cmdCompress");
    w.rtbLog = made.at(u"rtbLog");
    styleLogView(w.rtbLog);
    SendMessageW(made.at(form::kInitialOption), BM_SETCHECK, BST_CHECKED, 0);
    layOutControls(window, w, dpi, fonts);
    return w;
}

void layOutControls(HWND window, const WindowControls& w, UINT dpi, ControlFonts& fonts) {
    const int at = static_cast<int>(dpi);
    HFONT dialog = createDialogFont(dpi);
    std::vector<HWND> labels, combos;
    std::vector<int> fieldHeights;
    for (const form::Control& c : form::kControls) {
        HWND control = GetDlgItem(window, controlId(c.name));
        if (!control) continue;
        const form::PixelRect r = form::pixels(form::inWindow(c), at);
        if (c.kind != form::Kind::RichTextBox) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialog), FALSE);
        // The height of a combo box covers its drop-down list as well.
        const int height = r.height + (c.kind == form::Kind::ComboBox ? form::pixels(kComboListTwips, at) : 0);
        SetWindowPos(control, nullptr, r.left, r.top, r.width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (c.kind == form::Kind::ComboBox) {
            fitComboField(control, r.height);
            combos.push_back(control);
            fieldHeights.push_back(r.height);
        }
        if (c.kind == form::Kind::Label) labels.push_back(control);
        if (c.kind == form::Kind::ListBox) fitListRows(control, dialog, at);
    }
    HFONT labelFont = fittingFont(captionRooms(labels), dialog);
    if (labelFont) {
        for (HWND label : labels) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont), FALSE);
    }
    HFONT entryFont = fittingFont(entryRooms(combos), dialog);
    if (entryFont) {
        for (std::size_t i = 0; i < combos.size(); ++i) {
            SendMessageW(combos[i], WM_SETFONT, reinterpret_cast<WPARAM>(entryFont), FALSE);
            fitComboField(combos[i], fieldHeights[i]);
        }
    }
    // The log's point size is turned into pixels at the system's DPI; on a
    // monitor of another DPI the control zooms to match.
    const UINT system = systemDpi();
    if (dpi == system) {
        SendMessageW(w.rtbLog, EM_SETZOOM, 0, 0);
    } else {
        SendMessageW(w.rtbLog, EM_SETZOOM, dpi, system);
    }
    // The old fonts go only now that no control uses them.
    fonts.replace({dialog, labelFont, entryFont});
    // The fonts were set without a redraw: the whole window, controls and
    // all, is drawn once now.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace morvel::win32
