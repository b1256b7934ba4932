/*
 * Waits on descriptors and tests them with poll, asking for POLLIN; dispatching does nothing here.
 */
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

void readyNow(std::span<const NativeWaitable> among, std::vector<bool>& ready) {
    std::vector<pollfd> fds;
    fds.reserve(among.size());
    for (NativeWaitable w : among) fds.push_back(pollfd{static_cast<int>(w), POLLIN, 0});
    const bool looked = ::poll(fds.data(), fds.size(), 0) >= 0;
    // Every flag starts true, so a failed poll reports all as possibly ready instead of hiding one
    // that is.
    ready.assign(among.size(), true);
    if (!looked) return;  // interrupted: everything is looked at
    // poll skips a negative descriptor and leaves its revents 0, hence the separate test. Any bit
    // counts, since POLLHUP, POLLERR and POLLNVAL arrive unasked.
    for (std::size_t k = 0; k < fds.size(); ++k) ready[k] = fds[k].fd < 0 || fds[k].revents != 0;
}

}  // namespace morvel::platform
