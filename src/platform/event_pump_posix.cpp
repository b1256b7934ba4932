#include <poll.h>

#include <cerrno>
#include <vector>

#include "platform/event_pump.h"

namespace morvel::platform {

const bool kWaitWakesForPipeOutput = true;

void dispatchSystemEvents() {}

void waitForAny(std::span<const NativeWaitable> waitFor, int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(waitFor.size());
    for (NativeWaitable w : waitFor) fds.push_back(pollfd{static_cast<int>(w), POLLIN, 0});
    // An interrupted wait just returns early: the caller polls again anyway.
    ::poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
}

}  // namespace morvel::platform
