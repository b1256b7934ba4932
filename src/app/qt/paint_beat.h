#pragma once
// Paints a window at most every 100 ms while it is busy (a run is in
// progress), and at once otherwise. Qt paints a window when its update
// request arrives; while busy, a request that comes sooner than 100 ms after
// the last paint is held and sent again on the beat, so every change made in
// between shows in one paint. What the user sees after the last beat is the
// same as with a paint per change. Exposing or showing the window paints it
// at once, as Qt does that without an update request.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace morvel::qt {

class PaintBeat final : public QObject {
public:
    static constexpr int kBeatMs = 100;

    PaintBeat(QWidget& window, std::function<bool()> busy);
    PaintBeat(const PaintBeat&) = delete;
    PaintBeat& operator=(const PaintBeat&) = delete;

    // Whether paints follow the beat now.
    bool holding() const { return busy_(); }

    // Runs before every paint of the window and on every beat: where a
    // control brings its pending changes into the widget (the log's edits).
    void beforePaint(std::function<void()> bringUp);

    // Something has changes waiting for the next beat.
    void schedule();

    // The busy time is over: what waits is painted now.
    void catchUp();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void beat();
    void bringUpAll();

    QWidget& window_;
    std::function<bool()> busy_;
    std::vector<std::function<void()>> bringUp_;
    QElapsedTimer sincePaint_;
    QTimer timer_;
    bool held_ = false;  // an update request is waiting for the beat
};

}  // namespace morvel::qt
