#pragma once
// Paints the log and the file list at most every 100 ms while the window is
// busy (a run is in progress), and at once otherwise. A control that is
// about to change while busy stops redrawing (WM_SETREDRAW); a 100 ms timer
// of the main window draws what changed and lets it go on. When the busy
// time is over, everything held is drawn at once. What the user sees after
// the last beat is the same as with a redraw per change.
#include <functional>
#include <vector>

#include "app/win32/win32_api.h"

namespace morvel::win32 {

class PaintBeat {
public:
    static constexpr UINT kBeatMs = 100;
    static constexpr UINT_PTR kTimerId = 0x4D42;  // the main window's beat timer

    PaintBeat(HWND window, std::function<bool()> busy);

    // control is about to change: while busy it is drawn on the next beat.
    // log: the log, which is also scrolled to its caret then.
    void hold(HWND control, bool log = false);

    // The timer's tick: draws what is held.
    void beat();

    // The busy time is over: what is held is drawn now.
    void catchUp();

private:
    struct Held {
        HWND control;
        bool log;
    };
    void drawHeld();

    HWND window_;
    std::function<bool()> busy_;
    std::vector<Held> held_;
    bool ticking_ = false;
};

}  // namespace morvel::win32
