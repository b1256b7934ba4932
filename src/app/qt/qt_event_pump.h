#pragma once
// The event pump of a Qt program: runs Qt's pending events, and while a
// child runs sleeps in Qt's own event loop until a window event, the child's
// output or end, or the time limit wakes it.
#include <memory>
#include <span>

#include "platform/event_pump.h"

namespace morvel::qt {

class QtEventPump {
public:
    QtEventPump();
    ~QtEventPump();
    QtEventPump(const QtEventPump&) = delete;
    QtEventPump& operator=(const QtEventPump&) = delete;

    void pump(std::span<const platform::NativeWaitable> waitFor, int timeoutMs);

    // The waits on these descriptors are over: their notifiers go.
    void endWaits(std::span<const platform::NativeWaitable> closing);

    // Makes this pump the platform's pump hook, until it is destroyed.
    void install();

private:
    struct Watch;
    void waitOnce(Watch& watch, int timeoutMs);

    // The watch of the outermost call, kept from one call to the next: a run
    // waits on the same descriptors for its whole length, and with several
    // packers most descriptors stay from one call to the next, so each
    // notifier is set up once, when its descriptor is first waited on.
    std::unique_ptr<Watch> kept_;
    int depth_ = 0;
    bool installed_ = false;
};

}  // namespace morvel::qt
