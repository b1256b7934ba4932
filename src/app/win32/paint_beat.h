#pragma once
// Draws the log and the file list at most every 100 ms while the window is
// busy (a run is in progress), and at once otherwise; a 100 ms timer of the
// main window is the beat, and the end of the busy time draws what is held
// at once. What the user sees after the last beat is the same as with a
// redraw per change.
//
// Two ways of holding, as the controls draw in two ways:
// - The list box draws a changed selection straight away, so it stops
//   redrawing (WM_SETREDRAW) when it is about to change, and is redrawn on
//   the beat.
// - The RichEdit draws in WM_PAINT; its paints are put off to the beat
//   (their region kept, the window validated). Turning its redraw off and
//   on instead would have it rewrap its whole text on every beat.
#include <functional>
#include <vector>

#include "app/win32/win32_api.h"

namespace morvel::win32 {

class PaintBeat {
public:
    static constexpr UINT kBeatMs = 100;
    static constexpr UINT_PTR kTimerId = 0x4D42;  // the main window's beat timer

    PaintBeat(HWND window, std::function<bool()> busy);
    ~PaintBeat();
    PaintBeat(const PaintBeat&) = delete;
    PaintBeat& operator=(const PaintBeat&) = delete;

    // control (a list box) is about to change: while busy it is redrawn on
    // the next beat.
    void hold(HWND control);

    // control has a WM_PAINT to handle: true when it is put off to the beat
    // (the caller then returns without painting).
    bool putOffPaint(HWND control);

    // The timer's tick: draws what is held.
    void beat();

    // The busy time is over: what is held is drawn now.
    void catchUp();

private:
    struct Held {
        HWND control;
        HRGN putOff;  // the paints put off; none for a control whose redraw is off
    };
    void tick();
    void drawHeld();

    HWND window_;
    std::function<bool()> busy_;
    std::vector<Held> held_;
    bool ticking_ = false;
    bool drawing_ = false;
};

}  // namespace morvel::win32
