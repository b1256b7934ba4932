#include "app/qt/qt_event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace morvel::qt {

// Read notifiers on descriptors plus the call's time limit. A notifier is
// made when its descriptor is first waited on and kept until the waits on it
// end (its descriptor is about to close); between calls it rests unless the
// call waits on it: at end of file a read notifier fires on every pass of
// the event loop, which would keep the program awake once nobody reads. One
// that fired is enabled again at the next wait.
struct QtEventPump::Watch {
    Watch() {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
    }

    // Notifiers for the descriptors that have none yet.
    void cover(std::span<const platform::NativeWaitable> wanted) {
        for (platform::NativeWaitable fd : wanted) {
            if (fd == platform::kNoWaitable || find(fd) != notifiers.end()) continue;
            auto notifier = std::make_unique<QSocketNotifier>(static_cast<qintptr>(fd), QSocketNotifier::Read);
            // A firing ends the wait, nothing more: the caller looks for
            // itself what is ready. Until the next wait the notifier rests,
            // so that an event loop of a handler's own (a modal dialog)
            // does not spin on data or an end that nobody reads meanwhile.
            QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                             [n = notifier.get()] { n->setEnabled(false); });
            notifiers.emplace_back(fd, std::move(notifier));
        }
    }

    void enableFor(std::span<const platform::NativeWaitable> wanted) {
        for (auto& [fd, notifier] : notifiers) {
            const bool on = std::find(wanted.begin(), wanted.end(), fd) != wanted.end();
            if (notifier->isEnabled() != on) notifier->setEnabled(on);
        }
    }

    // The descriptors are about to close: their notifiers go, or, while a
    // wait may be dispatching them (keep), rest until the descriptor is
    // waited on again, whatever file it then stands for.
    void forget(std::span<const platform::NativeWaitable> closing, bool keep) {
        for (platform::NativeWaitable fd : closing) {
            const auto it = find(fd);
            if (it == notifiers.end()) continue;
            it->second->setEnabled(false);
            if (!keep) notifiers.erase(it);
        }
    }

    void rest() {
        for (auto& entry : notifiers) {
            if (entry.second->isEnabled()) entry.second->setEnabled(false);
        }
    }

    using Entry = std::pair<platform::NativeWaitable, std::unique_ptr<QSocketNotifier>>;
    std::vector<Entry>::iterator find(platform::NativeWaitable fd) {
        return std::find_if(notifiers.begin(), notifiers.end(), [fd](const Entry& e) { return e.first == fd; });
    }

    std::vector<Entry> notifiers;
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
        [this](std::span<const platform::NativeWaitable> closing) { endWaits(closing); });
    installed_ = true;
}

void QtEventPump::endWaits(std::span<const platform::NativeWaitable> closing) {
    // Inside a wait the notifiers may be in the middle of being dispatched.
    if (kept_) kept_->forget(closing, depth_ > 0);
}

void QtEventPump::pump(std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
    if (timeoutMs == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    ++depth_;
    if (depth_ == 1) {
        if (!kept_) kept_ = std::make_unique<Watch>();
        kept_->cover(waitFor);
        kept_->enableFor(waitFor);
        waitOnce(*kept_, timeoutMs);
    } else {
        // A handler that runs inside the outer wait started a wait of its
        // own (a second run): it gets a watch of its own, gone at its end.
        // The outer descriptors rest meanwhile, as nobody reads them; the
        // outer loop's next wait enables them again.
        if (kept_) kept_->rest();
        Watch nested;
        nested.cover(waitFor);
        nested.enableFor(waitFor);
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
