#pragma once
// The window system's event pump, reached through a hook that the program
// installs, so that code below the window needs no window toolkit.
#include <functional>
#include <span>
#include <vector>

#include "platform/native_waitable.h"

namespace morvel::platform {

// A pump hook dispatches every window event pending at that moment and
// returns. When timeoutMs > 0 it first waits, at most timeoutMs, until a
// window event arrives or one of waitFor becomes ready (readable, or
// signalled), whichever comes first; when timeoutMs is kWaitWithoutBound it
// waits for that without a time limit.
using PumpHook = std::function<void(std::span<const NativeWaitable> waitFor, int timeoutMs)>;

// Told that the waits on these descriptors are over (they are about to
// close): a hook that keeps its watch on them from one call to the next
// lets it go.
using EndWaitsHook = std::function<void(std::span<const NativeWaitable> closing)>;

inline constexpr int kWaitWithoutBound = -1;

// Whether a wait wakes for output arriving in a pipe end among waitFor.
// POSIX: yes. Windows: no, an anonymous pipe's handle is never signalled
// for data, so the caller bounds the wait to notice output in time.
extern const bool kWaitWakesForPipeOutput;

// Installs the hooks; an empty pump hook restores the default, which waits
// on waitFor and then dispatches what dispatchSystemEvents does.
void setPumpHook(PumpHook hook, EndWaitsHook endWaits = {});

// Dispatches what is pending and returns at once.
void pumpEvents();

// The same, but first waits up to timeoutMs (or without bound, see
// kWaitWithoutBound) for a window event or waitFor.
void pumpEventsOrWait(std::span<const NativeWaitable> waitFor, int timeoutMs);

// The waits on these descriptors are over: they are about to close.
void endWaits(std::span<const NativeWaitable> closing);

// The default hook's dispatch: on Windows every message pending in this
// thread's queue (PeekMessage, TranslateMessage, DispatchMessage until it is
// empty); on POSIX, which has no window system below the toolkit, nothing.
void dispatchSystemEvents();

// Waits up to timeoutMs (kWaitWithoutBound: as long as it takes) until one
// of waitFor is ready; the default hook's wait, also of use to hooks that
// can watch only their own events.
// Windows: an anonymous pipe's handle is never signalled for data, so pipe
// ends in waitFor are left out and only the timeout wakes for output; the
// wait also ends when a window message arrives.
void waitForAny(std::span<const NativeWaitable> waitFor, int timeoutMs);

// Which of the descriptors may have something for their reader now (POSIX:
// readable, at end of file, in error or closed), without waiting, one flag
// each; where the system cannot tell (Windows), every flag is set.
void readyNow(std::span<const NativeWaitable> among, std::vector<bool>& ready);

}  // namespace morvel::platform
