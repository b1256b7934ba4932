#include "app/win32/paint_beat.h"

#include <algorithm>
#include <utility>

namespace morvel::win32 {

PaintBeat::PaintBeat(HWND window, std::function<bool()> busy) : window_(window), busy_(std::move(busy)) {}

PaintBeat::~PaintBeat() {
    for (const Held& h : held_) {
        if (h.putOff) DeleteObject(h.putOff);
    }
}

void PaintBeat::tick() {
    if (!ticking_) ticking_ = SetTimer(window_, kTimerId, kBeatMs, nullptr) != 0;
    // Without a timer nothing would draw it: no holding then.
    if (!ticking_) drawHeld();
}

void PaintBeat::hold(HWND control) {
    if (drawing_ || !busy_()) return;
    if (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.control == control; })) return;
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    held_.push_back({control, nullptr});
    tick();
}

bool PaintBeat::putOffPaint(HWND control) {
    if (drawing_ || !busy_()) return false;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region) return false;
    GetUpdateRgn(control, region, FALSE);
    auto held = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.control == control; });
    if (held == held_.end()) {
        held_.push_back({control, region});
    } else {
        CombineRgn(held->putOff, held->putOff, region, RGN_OR);
        DeleteObject(region);
    }
    // Painted or not, the region is taken: else WM_PAINT would come again
    // and again.
    ValidateRect(control, nullptr);
    tick();
    return true;
}

void PaintBeat::drawHeld() {
    const std::vector<Held> held = std::move(held_);
    held_.clear();
    drawing_ = true;
    for (const Held& h : held) {
        if (h.putOff) {
            InvalidateRgn(h.control, h.putOff, TRUE);
            DeleteObject(h.putOff);
            UpdateWindow(h.control);
        } else {
            SendMessageW(h.control, WM_SETREDRAW, TRUE, 0);
            RedrawWindow(h.control, nullptr, nullptr,
                         RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        }
    }
    drawing_ = false;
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
