#pragma once
// The main window's controls, created in their keyboard order at the places
// they were drawn at in twips. Frames are group boxes; as usual in Win32 the
// controls inside a frame are children of the window itself, placed at the
// frame's place plus their own.
#include <string>
#include <vector>

#include "app/win32/win32_api.h"

namespace morvel::win32 {

inline constexpr int kClientWidth = 649;   // 9735 twips
inline constexpr int kClientHeight = 673;  // 10095 twips

inline constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
inline constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

// Control ids; none is IDOK or IDCANCEL, which the dialog keys send.
enum ControlId : int {
    idFrame1 = 100,
    idLstFiles,
    idFrame2,
    idTxtUPXSource,
    idCmdUPXSourceBrowse,
    idFrame3,
    idChkSubfolders,
    idChkPortable,
    idChkBackups,
    idOptCompress,
    idOptTest,
    idOptDecompress,
    idOptList,
    idLabel1,
    idLabel2,
    idCboCompression,
    idCboSilence,
    idCmdCompress,
    idRtbLog,
};

struct WindowControls {
    HWND Frame1, lstFiles, Frame2, txtUPXSource, cmdUPXSourceBrowse, Frame3, chkSubfolders, chkPortable, chkBackups,
        optCompress, optTest, optDecompress, optList, Label1, Label2, cboCompression, cboSilence, cmdCompress,
        rtbLog;
};

// The name of a control of the window, by its id ("" for none).
std::u16string controlName(int id);

// Creates every control on window; throws morvel::Error when one cannot be
// made.
WindowControls buildWindowControls(HWND window);

}  // namespace morvel::win32
