#pragma once
// The window system's event pump, reached through a hook that the program
// installs, so that code below the window needs no window toolkit.
#include <cstdint>
#include <functional>
#include <span>

namespace morvel::platform {

// Something the pump can wait on: a file descriptor on POSIX, a HANDLE on
// Windows.
using NativeWaitable = std::intptr_t;

// A pump hook dispatches every window event pending at that moment and
// returns. When timeoutMs > 0 it first waits, at most timeoutMs, until a
// window event arrives or one of waitFor becomes ready (readable, or
// signalled), whichever comes first.
using PumpHook = std::function<void(std::span<const NativeWaitable> waitFor, int timeoutMs)>;

// Installs the hook; an empty hook restores the default, which has no window
// events and only waits on waitFor.
void setPumpHook(PumpHook hook);

// Dispatches what is pending and returns at once.
void pumpEvents();

// The same, but first waits up to timeoutMs for a window event or waitFor.
void pumpEventsOrWait(std::span<const NativeWaitable> waitFor, int timeoutMs);

// Waits up to timeoutMs until one of waitFor is ready; the default hook's
// wait, also of use to hooks that can watch only their own events.
void waitForAny(std::span<const NativeWaitable> waitFor, int timeoutMs);

}  // namespace morvel::platform
