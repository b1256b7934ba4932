#pragma once
// A signal that another thread raises to wake a wait of the event pump: it
// stays raised, and ready for the wait, until its owner clears it.
#include <memory>

#include "platform/native_waitable.h"

namespace morvel::platform {

class WakeSignal {
public:
    WakeSignal();  // kNoWaitable as waitable() when the system has none left
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // From any thread.
    void raise();
    // The owner, before it looks at what the raisers did: a raise after
    // that look wakes its next wait.
    void clear();
    // For the pump's wait: ready (readable / signalled) while raised.
    NativeWaitable waitable() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace morvel::platform
