#include "app/win32/paint_beat.h"

#include <richedit.h>

#include <algorithm>
#include <utility>

namespace morvel::win32 {

PaintBeat::PaintBeat(HWND window, std::function<bool()> busy) : window_(window), busy_(std::move(busy)) {}

void PaintBeat::hold(HWND control, bool log) {
    if (!busy_()) return;
    if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.control == control; })) return;
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    held_.push_back({control, log});
    if (!ticking_) ticking_ = SetTimer(window_, kTimerId, kBeatMs, nullptr) != 0;
    // Without a timer nothing would draw it: no holding then.
    if (!ticking_) drawHeld();
}

void PaintBeat::drawHeld() {
    const std::vector<Held> held = std::move(held_);
    held_.clear();
    for (const Held& h : held) {
        SendMessageW(h.control, WM_SETREDRAW, TRUE, 0);
        // The log follows its caret, at the end, as each append would have
        // scrolled it.
        if (h.log) SendMessageW(h.control, EM_SCROLLCARET, 0, 0);
        RedrawWindow(h.control, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
}

void PaintBeat::beat() {
    drawHeld();
    if (!busy_()) catchUp();
}

void PaintBeat::catchUp() {
    drawHeld();
    if (ticking_) KillTimer(window_, kTimerId);
    ticking_ = false;
}

}  // namespace morvel::win32
