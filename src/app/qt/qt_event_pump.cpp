#include "app/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace morvel::qt {

// Read notifiers on a set of descriptors plus the call's time limit. The
// notifiers are made once for as long as the same descriptors are waited
// on, and let go when the waits end: at end of file a read notifier fires on
// every pass of the event loop, which would keep the program awake once
// nobody reads. One that fired is enabled again at the next wait.
struct QtEventPump::Watch {
    explicit Watch(std::span<const platform::NativeWaitable> fds) : fds(fds.begin(), fds.end()) {
        for (platform::NativeWaitable fd : fds) {
            auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
            // A firing ends the wait, nothing more: the caller looks for
            // itself what is ready. Until the next wait the notifier rests,
            // so that an event loop of a handler's own (a modal dialog)
            // does not spin on data or an end that nobody reads meanwhile.
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                             [n = notifier.get()] { n->setEnabled(false); });
            notifiers.push_back(std::move(notifier));
        }
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
    }

    // Whether other is this watch's set or a part of it, which it serves by
    // enabling only those notifiers.
    bool serves(std::span<const platform::NativeWaitable> other) const {
        return std::all_of(other.begin(), other.end(),
                           [&](platform::NativeWaitable fd) { return std::find(fds.begin(), fds.end(), fd) != fds.end(); });
    }

    void enableFor(std::span<const platform::NativeWaitable> wanted) {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            const bool on = std::find(wanted.begin(), wanted.end(), fds[i]) != wanted.end();
            if (notifiers[i]->isEnabled() != on) notifiers[i]->setEnabled(on);
        }
    }

    void rest() {
        for (auto& n : notifiers) {
            if (n->isEnabled()) n->setEnabled(false);
        }
    }

    std::vector<platform::NativeWaitable> fds;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    // Its firing is an event like any other: it ends the wait, nothing more.
    QTimer timer;
};

QtEventPump::QtEventPump() = default;
QtEventPump::~QtEventPump() {
    if (installed_) platform::setPumpHook({});
}

void QtEventPump::install() {
    platform::setPumpHook(
        [this](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) { pump(waitFor, timeoutMs); },
        [this] { endWaits(); });
    installed_ = true;
}

void QtEventPump::endWaits() {
    // A nested wait ends inside the outer one, which still needs its watch.
    if (depth_ == 0) kept_.reset();
}

void QtEventPump::pump(std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
    if (timeoutMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    ++depth_;
    if (depth_ == 1) {
        if (!kept_ || !kept_->serves(waitFor)) {
            kept_.reset();  // its descriptors may be closed and reused by now
            kept_ = std::make_unique<Watch>(waitFor);
        }
        kept_->enableFor(waitFor);
        waitOnce(*kept_, timeoutMs);
    } else {
        // A handler that runs inside the outer wait started a wait of its
        // own (a second run): it gets a watch of its own, gone at its end.
        // The outer descriptors rest meanwhile, as nobody reads them; the
        // outer loop's next wait enables them again.
        if (kept_) kept_->rest();
        Watch nested(waitFor);
        waitOnce(nested, timeoutMs);
    }
    --depth_;
}

void QtEventPump::waitOnce(Watch& watch, int timeoutMs) {
    if (timeoutMs > 0) watch.timer.start(timeoutMs);
    // Sleeps until at least one event has come, dispatches what is pending,
    // and returns: a window event, a ready descriptor or the timer.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (timeoutMs > 0) watch.timer.stop();
}

}  // namespace morvel::qt
