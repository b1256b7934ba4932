#include "app/qt/paint_beat.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace morvel::qt {

PaintBeat::PaintBeat(QWidget& window, std::function<bool()> busy) : window_(window), busy_(std::move(busy)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { beat(); });
    window_.installEventFilter(this);
}

void PaintBeat::beforePaint(std::function<void()> bringUp) { bringUp_.push_back(std::move(bringUp)); }

void PaintBeat::schedule() {
    if (timer_.isActive()) return;
    const qint64 since = sincePaint_.isValid() ? sincePaint_.elapsed() : kBeatMs;
    timer_.start(static_cast<int>(std::max<qint64>(0, kBeatMs - since)));
}

void PaintBeat::catchUp() {
    if (!timer_.isActive() && !held_) return;
    timer_.stop();
    beat();
}

void PaintBeat::bringUpAll() {
    for (const auto& bringUp : bringUp_) bringUp();
}

void PaintBeat::beat() {
    // Bringing the changes up asks for a paint of its own where nothing else
    // did; a held request is sent again.
    bringUpAll();
    if (held_) {
        held_ = false;
        QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

bool PaintBeat::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::UpdateRequest) return false;
    if (busy_() && sincePaint_.isValid() && sincePaint_.elapsed() < kBeatMs) {
        // Qt asks for no other paint while this request is outstanding; the
        // beat sends it again.
        held_ = true;
        schedule();
        return true;
    }
    held_ = false;
    bringUpAll();
    sincePaint_.restart();
    return false;
}

}  // namespace morvel::qt
