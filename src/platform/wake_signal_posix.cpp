#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "platform/unique_fd_posix.h"
#include "platform/wake_signal.h"

namespace morvel::platform {

// An eventfd: readable while its count is above zero.
struct WakeSignal::State {
    UniqueFd fd{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {}
WakeSignal::~WakeSignal() = default;

void WakeSignal::raise() {
    const std::uint64_t one = 1;
    // Fails only with the count at its limit, which is raised all the same.
    if (state_->fd.isOpen()) (void)!::write(state_->fd.get(), &one, sizeof one);
}

void WakeSignal::clear() {
    std::uint64_t count = 0;
    if (state_->fd.isOpen()) (void)!::read(state_->fd.get(), &count, sizeof count);
}

NativeWaitable WakeSignal::waitable() const { return state_->fd.isOpen() ? state_->fd.get() : kNoWaitable; }

}  // namespace morvel::platform
