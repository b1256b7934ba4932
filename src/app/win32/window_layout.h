#pragma once
// The main window's controls as Win32 controls, built from the form table in
// keyboard order. Frames are group boxes; as usual in Win32 the controls
// inside a frame are children of the window itself, placed at the frame's
// place plus their own.
#include <string>
#include <vector>

#include "app/form_table.h"
#include "app/win32/win32_api.h"

namespace morvel::win32 {

// The client area at 96 dots per inch.
inline constexpr int kClientWidth = form::pixels(form::kClientWidth);
inline constexpr int kClientHeight = form::pixels(form::kClientHeight);

inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

// A control's id: 100 plus its row in the form table, so none is IDOK or
// IDCANCEL, which the dialog keys send.
constexpr int controlId(std::u16string_view name) {
    const std::size_t row = form::indexOf(name);
    if (row == form::kControls.size()) throw "no such control in the form table";
    return 100 + static_cast<int>(row);
}

// The ids the window's command handler tells apart.
enum ControlId : int {
    idCmdUPXSourceBrowse = controlId(u"cmdUPXSourceBrowse"),
    idChkSubfolders = controlId(u"chkSubfolders"),
    idChkPortable = controlId(u"chkPortable"),
    idChkBackups = controlId(u"chkBackups"),
    idCboCompression = controlId(u"cboCompression"),
    idCboSilence = controlId(u"cboSilence"),
    idCmdCompress = controlId(u"cmdCompress"),
};

struct WindowControls {
    HWND Frame1, lstFiles, Frame2, txtUPXSource, cmdUPXSourceBrowse, Frame3, chkSubfolders, chkPortable, chkBackups,
        optCompress, optTest, optDecompress, optList, Label1, Label2, cboCompression, cboSilence, cmdCompress,
        rtbLog;
};

// The name of a control of the window, by its id ("" for none).
std::u16string controlName(int id);

// The fonts the controls are drawn with at one DPI: the dialog font, and
// for the labels and for the combo boxes a smaller one where their
// captions or entries would not fit.
class ControlFonts {
public:
    struct Set {
        HFONT dialog = nullptr;
        HFONT labels = nullptr;   // null: the dialog font serves
        HFONT entries = nullptr;  // null: the dialog font serves
    };
    ControlFonts() = default;
    ~ControlFonts();
    ControlFonts(const ControlFonts&) = delete;
    ControlFonts& operator=(const ControlFonts&) = delete;
    // Takes over the fonts, releasing those it held.
    void replace(Set fonts);

private:
    Set fonts_;
};

// Creates every control on window and lays them out at dpi; throws
// morvel::Error when one cannot be made.
WindowControls buildWindowControls(HWND window, UINT dpi, ControlFonts& fonts);

// Places every control of window at dpi (the form table's twips as pixels
// at that DPI) and gives them fonts of that DPI, which replace those in
// fonts.
void layOutControls(HWND window, const WindowControls& w, UINT dpi, ControlFonts& fonts);

}  // namespace morvel::win32
