/*
 * Keeps the raised state in one Windows event that raise sets, clear resets and the pump waits on
 * through waitable. Without an event, raise and clear do nothing.
 */
#include <windows.h>

#include "platform/unique_handle_windows.h"
#include "platform/wake_signal.h"
#include "platform/windows_handle.h"

namespace morvel::platform {

// A manual-reset event: signalled until it is reset.
struct WakeSignal::State {
    UniqueHandle event{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete, as unique_ptr needs to delete it.
WakeSignal::~WakeSignal() = default;

void WakeSignal::raise() {
    if (state_->event.isOpen()) SetEvent(state_->event.get());
}

void WakeSignal::clear() {
    if (state_->event.isOpen()) ResetEvent(state_->event.get());
}

NativeWaitable WakeSignal::waitable() const {
    return state_->event.isOpen() ? fromHandle(state_->event.get()) : kNoWaitable;
}

}  // namespace morvel::platform
