#include "app/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace morvel::qt {

// Read notifiers on a set of descriptors plus the call's time limit. The
// notifiers are enabled only inside a call: at end of file a read notifier
// fires on every pass of the loop, which would keep the program awake.
struct QtEventPump::Watch {
    explicit Watch(std::span<const platform::NativeWaitable> fds) : fds(fds.begin(), fds.end()) {
        for (platform::NativeWaitable fd : fds) {
            auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
            notifier->setEnabled(false);
            // Once ready, a descriptor has done its job for this call.
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                             [n = notifier.get()] { n->setEnabled(false); });
            notifiers.push_back(std::move(notifier));
        }
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
    }

    bool watches(std::span<const platform::NativeWaitable> other) const {
        return std::equal(fds.begin(), fds.end(), other.begin(), other.end());
    }

    void arm(int timeoutMs) {
        for (auto& n : notifiers) n->setEnabled(true);
        timer.start(timeoutMs);
    }

    void disarm() {
        timer.stop();
        for (auto& n : notifiers) n->setEnabled(false);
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
        [this](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) { pump(waitFor, timeoutMs); });
    installed_ = true;
}

void QtEventPump::pump(std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
    if (timeoutMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    ++depth_;
    if (depth_ == 1) {
        if (!kept_ || !kept_->watches(waitFor)) {
            kept_.reset();  // its descriptors may be closed and reused by now
            kept_ = std::make_unique<Watch>(waitFor);
        }
        waitOnce(*kept_, timeoutMs);
    } else {
        // A handler that runs inside the outer wait started a wait of its
        // own (a second run): it gets a watch of its own, gone at its end,
        // and leaves the outer one as it is.
        Watch nested(waitFor);
        waitOnce(nested, timeoutMs);
    }
    --depth_;
}

void QtEventPump::waitOnce(Watch& watch, int timeoutMs) {
    watch.arm(timeoutMs);
    // Sleeps until at least one event has come, dispatches what is pending,
    // and returns: a window event, a ready descriptor or the timer.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    watch.disarm();
}

}  // namespace morvel::qt
