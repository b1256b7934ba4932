#include "app/win32/window_layout.h"

#include <commctrl.h>

#include <map>
#include <span>
#include <vector>

#include "app/win32/rich_text_box.h"

namespace morvel::win32 {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFrame = kChild | BS_GROUPBOX;
// A click is handled by the window, which keeps the grey state out of the
// user's cycle.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_3STATE;
constexpr DWORD kOption = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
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
                    kChild | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                        LBS_OWNERDRAWFIXED,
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

// Room for the list below a combo's field: a few rows of the dialog font.
constexpr int kComboListHeight = 200;

HFONT dialogFont() {
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
            if (HFONT f = CreateFontIndirectW(&metrics.lfMessageFont)) return f;
        }
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return font;
}

// The places were drawn for a smaller dialog font than many systems use:
// labels whose captions would be cut off get a slightly smaller font, the
// same for all of them so that they still look alike.
void fitCaptions(const std::vector<HWND>& labels) {
    if (labels.empty()) return;
    HDC dc = GetDC(labels.front());
    LOGFONTW look{};
    GetObjectW(dialogFont(), sizeof look, &look);
    auto allFit = [&](HFONT font) {
        HGDIOBJ previous = SelectObject(dc, font);
        bool fit = true;
        for (HWND label : labels) {
            const std::u16string caption = windowText(label);
            SIZE extent{};
            GetTextExtentPoint32W(dc, wide(caption), static_cast<int>(caption.size()), &extent);
            RECT r{};
            GetClientRect(label, &r);
            fit = fit && extent.cx <= r.right;
        }
        SelectObject(dc, previous);
        return fit;
    };
    HFONT font = nullptr;
    const LONG sign = look.lfHeight < 0 ? -1 : 1;
    while (!allFit(font ? font : dialogFont()) && look.lfHeight * sign > 6) {
        if (font) DeleteObject(font);
        look.lfHeight -= sign;
        font = CreateFontIndirectW(&look);
        if (!font) break;
    }
    ReleaseDC(labels.front(), dc);
    // Lives as long as the program: the labels use it until the end.
    if (font) {
        for (HWND label : labels) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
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

WindowControls buildWindowControls(HWND window) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    std::map<std::u16string_view, HWND> made;
    std::vector<HWND> labels;
    // Created in keyboard order, lowest tab index first: the order of
    // creation is the order Tab moves in. The first control opens the
    // window's first group; the first option button opens the option
    // group, which the end of the controls closes.
    bool first = true, firstOption = true;
    for (const form::Control* c : form::inTabOrder()) {
        ControlClass kind = classOf(c->kind);
        if (first) kind.style |= WS_GROUP;
        if (c->kind == form::Kind::OptionButton && firstOption) {
            kind.style |= WS_GROUP;
            firstOption = false;
        }
        first = false;
        const form::Twips at = form::inWindow(*c);
        int height = form::pixels(at.height);
        if (c->kind == form::Kind::ComboBox) height += kComboListHeight;
        const std::u16string caption(c->caption);
        HWND control = CreateWindowExW(kind.exStyle, kind.className, wide(caption), kind.style, form::pixels(at.left),
                                       form::pixels(at.top), form::pixels(at.width), height, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(c->name))), instance,
                                       nullptr);
        if (!control) {
            throw Error(static_cast<std::int32_t>(GetLastError()), std::u16string(c->name),
                        u"Cannot create the control");
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont()), FALSE);
        if (c->kind == form::Kind::ComboBox) fill(control, c->entries);
        if (c->kind == form::Kind::Label) labels.push_back(control);
        made[c->name] = control;
    }
    fitCaptions(labels);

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
    return w;
}

}  // namespace morvel::win32
