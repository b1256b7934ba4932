#include "app/win32/window_layout.h"

#include <commctrl.h>

#include <initializer_list>

#include "app/win32/rich_text_box.h"

namespace morvel::win32 {
namespace {

// Places are kept in twips, the unit the layout was drawn in: 15 twips make
// one pixel at 96 dots per inch.
struct Twips {
    int left, top, width, height;
};

struct ControlPlace {
    int id;
    const char16_t* name;
    const wchar_t* className;
    DWORD style;
    Twips frame;  // the containing frame's place, or zeros for the window
    Twips at;
    const char16_t* caption;
};

constexpr Twips kWindow{0, 0, 0, 0};
constexpr Twips kFrame1{120, 120, 9495, 2655};
constexpr Twips kFrame2{120, 2880, 9495, 735};
constexpr Twips kFrame3{120, 3720, 9495, 3015};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kFrame = kChild | BS_GROUPBOX;
// A click is handled by the window, which keeps the grey state out of the
// user's cycle.
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_3STATE;
constexpr DWORD kOption = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kLabel = kChild | SS_LEFT | SS_NOPREFIX;
// The height covers the drop-down list as well: the field keeps its own.
constexpr DWORD kCombo = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;

// In keyboard order, lowest tab index first: the order of creation is the
// order Tab moves in.
const ControlPlace kControls[] = {
    {idFrame1, u"Frame1", WC_BUTTONW, kFrame | WS_GROUP, kWindow, kFrame1, u"File List - Drag and drop files here"},
    {idLstFiles, u"lstFiles", WC_LISTBOXW,
     kChild | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
     kFrame1, {120, 360, 9255, 2205}, u""},
    {idFrame2, u"Frame2", WC_BUTTONW, kFrame, kWindow, kFrame2, u"UPX Executable"},
    {idTxtUPXSource, u"txtUPXSource", WC_EDITW, kChild | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
     kFrame2, {120, 360, 8895, 285}, u""},
    {idCmdUPXSourceBrowse, u"cmdUPXSourceBrowse", WC_BUTTONW, kChild | WS_TABSTOP | BS_PUSHBUTTON, kFrame2,
     {9120, 360, 255, 255}, u"..."},
    {idCmdCompress, u"cmdCompress", WC_BUTTONW, kChild | WS_TABSTOP | BS_PUSHBUTTON, kWindow, {240, 6960, 9255, 375},
     u"Compress"},
    {idFrame3, u"Frame3", WC_BUTTONW, kFrame, kWindow, kFrame3, u"Extras"},
    {idChkSubfolders, u"chkSubfolders", WC_BUTTONW, kCheck, kFrame3, {120, 360, 9255, 255},
     u"Search subfolders when drag-dropping to the files list"},
    {idChkPortable, u"chkPortable", WC_BUTTONW, kCheck, kFrame3, {120, 720, 9255, 255},
     u"Enable \"Portable\" mode (the program will use relative paths for the upx.exe)"},
    {idRtbLog, u"rtbLog", nullptr, kChild | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
     kWindow, {0, 7560, 9735, 2535}, u""},
    {idChkBackups, u"chkBackups", WC_BUTTONW, kCheck, kFrame3, {120, 1080, 9255, 255}, u"Make backups"},
    // The option buttons form one group: the first opens it, and the first
    // control after the last one closes it (none follows: the end does).
    {idOptCompress, u"optCompress", WC_BUTTONW, kOption | WS_GROUP, kFrame3, {120, 1440, 2175, 255},
     u"Compress Files"},
    {idOptDecompress, u"optDecompress", WC_BUTTONW, kOption, kFrame3, {120, 1800, 2175, 255}, u"Decompress Files"},
    {idLabel1, u"Label1", WC_STATICW, kLabel, kFrame3, {120, 2280, 1575, 255}, u"Compression Level:"},
    {idLabel2, u"Label2", WC_STATICW, kLabel, kFrame3, {2640, 2280, 1575, 255}, u"Silence Level"},
    {idCboSilence, u"cboSilence", WC_COMBOBOXW, kCombo, kFrame3, {2640, 2520, 2415, 315}, u""},
    {idCboCompression, u"cboCompression", WC_COMBOBOXW, kCombo, kFrame3, {120, 2520, 1935, 315}, u""},
    {idOptList, u"optList", WC_BUTTONW, kOption, kFrame3, {2400, 1800, 2175, 255}, u"List Information"},
    {idOptTest, u"optTest", WC_BUTTONW, kOption, kFrame3, {2400, 1440, 2175, 255}, u"Test Files"},
};

const char16_t* const kCompressionEntries[] = {u"1", u"2", u"3", u"4", u"5", u"6",
                                               u"7", u"8", u"9", u"Best", u"Brute (very slow!)"};
const char16_t* const kSilenceEntries[] = {u"None (display all output)", u"Warning (Silence warnings)",
                                           u"Error (Silence errors)", u"Output (Silence all output)"};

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
void fitCaptions(std::initializer_list<HWND> labels) {
    HDC dc = GetDC(labels.begin()[0]);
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
    ReleaseDC(labels.begin()[0], dc);
    // Lives as long as the program: the labels use it until the end.
    if (font) {
        for (HWND label : labels) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
}

template <std::size_t N>
void fill(HWND combo, const char16_t* const (&entries)[N]) {
    for (const char16_t* entry : entries) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // Starts with no entry selected and an empty field.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

}  // namespace

std::u16string controlName(int id) {
    for (const ControlPlace& place : kControls) {
        if (place.id == id) return place.name;
    }
    return {};
}

WindowControls buildWindowControls(HWND window) {
    WindowControls w{};
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const ControlPlace& place : kControls) {
        const wchar_t* className = place.className ? place.className : richEditClass();
        const int left = (place.frame.left + place.at.left) / 15;
        const int top = (place.frame.top + place.at.top) / 15;
        int height = place.at.height / 15;
        if (place.id == idCboCompression || place.id == idCboSilence) height += kComboListHeight;
        // The list and the text field get the sunken edge of their kind.
        const DWORD exStyle = place.id == idLstFiles || place.id == idTxtUPXSource ? WS_EX_CLIENTEDGE : 0;
        HWND control = CreateWindowExW(exStyle, className, reinterpret_cast<const wchar_t*>(place.caption), place.style,
                                       left, top, place.at.width / 15, height, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(place.id)), instance, nullptr);
        if (!control) {
            throw Error(static_cast<std::int32_t>(GetLastError()), place.name, u"Cannot create the control");
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont()), FALSE);
        switch (place.id) {
            case idFrame1: w.Frame1 = control; break;
            case idLstFiles: w.lstFiles = control; break;
            case idFrame2: w.Frame2 = control; break;
            case idTxtUPXSource: w.txtUPXSource = control; break;
            case idCmdUPXSourceBrowse: w.cmdUPXSourceBrowse = control; break;
            case idFrame3: w.Frame3 = control; break;
            case idChkSubfolders: w.chkSubfolders = control; break;
            case idChkPortable: w.chkPortable = control; break;
            case idChkBackups: w.chkBackups = control; break;
            case idOptCompress: w.optCompress = control; break;
            case idOptTest: w.optTest = control; break;
            case idOptDecompress: w.optDecompress = control; break;
            case idOptList: w.optList = control; break;
            case idLabel1: w.Label1 = control; break;
            case idLabel2: w.Label2 = control; break;
            case idCboCompression: w.cboCompression = control; break;
            case idCboSilence: w.cboSilence = control; break;
            case idCmdCompress: w.cmdCompress = control; break;
            case idRtbLog: w.rtbLog = control; break;
        }
    }
    fitCaptions({w.Label1, w.Label2});
    fill(w.cboCompression, kCompressionEntries);
    fill(w.cboSilence, kSilenceEntries);
    styleLogView(w.rtbLog);
    SendMessageW(w.optCompress, BM_SETCHECK, BST_CHECKED, 0);
    return w;
}

}  // namespace morvel::win32
