/*
 * Routes event pumping through two replaceable hooks that the whole process shares. An installed
 * pump hook does both the waiting and the dispatching; without one, the call waits on the
 * descriptors and then dispatches system events.
 */
#include "platform/event_pump.h"

#include <utility>

namespace morvel::platform {
namespace {

PumpHook& hook() {
    static PumpHook current;
    return current;
}

EndWaitsHook& endWaitsHook() {
    static EndWaitsHook current;
    return current;
}

}  // namespace

void setPumpHook(PumpHook h, EndWaitsHook endWaits) {
    hook() = std::move(h);
    endWaitsHook() = std::move(endWaits);
}

void endWaits(std::span<const NativeWaitable> closing) {
    if (endWaitsHook()) endWaitsHook()(closing);
}

void pumpEvents() { pumpEventsOrWait({}, 0); }

void pumpEventsOrWait(std::span<const NativeWaitable> waitFor, int timeoutMs) {
    if (hook()) {
        hook()(waitFor, timeoutMs);
        return;
    }
    // Only 0 skips the wait; kWaitWithoutBound, being negative, still goes through it.
    if (timeoutMs != 0) waitForAny(waitFor, timeoutMs);
    dispatchSystemEvents();
}

}  // namespace morvel::platform
