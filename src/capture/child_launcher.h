#pragma once
// Starts child processes on threads of its own, so that the thread that
// serves the window goes on meanwhile: a launch returns only once the system
// has started the child's program (on POSIX, once the child has reached its
// exec), which on busy cores takes a while, and a run of many short packers
// would otherwise spend much of its time waiting there. Launches are taken
// in the order asked; with several threads, each takes the next.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/native_waitable.h"
#include "platform/pipe.h"
#include "platform/process.h"
#include "platform/wake_signal.h"

namespace morvel {

class ChildLauncher {
public:
    // One child to start, as platform::ChildProcess::launch takes it.
    struct Launch {
        std::string commandLine, startDir;  // ANSI bytes
        // Open until the launch is done: the child's copy is made from it.
        const platform::PipeEnd* output = nullptr;
        // Run on the launcher's thread right before the child starts: a
        // look at what the child will find, as near its start as can be.
        // It may touch nothing that the asker uses meanwhile.
        std::function<void()> prepare;
        // The launcher's, until done() is true; the asker's from then on.
        platform::ChildProcess child;
        std::optional<platform::LaunchFailure> failure;
        bool done() const { return done_.load(std::memory_order_acquire); }

    private:
        friend class ChildLauncher;
        std::atomic<bool> done_{false};
    };

    explicit ChildLauncher(int threads = 1);
    // Starts what was asked and not started yet, then ends its threads.
    ~ChildLauncher();
    ChildLauncher(const ChildLauncher&) = delete;
    ChildLauncher& operator=(const ChildLauncher&) = delete;

    int threads() const { return static_cast<int>(threads_.size()); }
    // Queues the launch.
    void ask(std::shared_ptr<Launch> launch);
    // Returns once the launch is done, without pumping events.
    void await(const Launch& launch);

    // Raised as each launch is done, for the pump's wait; cleared by
    // clearSignal(), which comes before the looks at done(), so that a
    // launch done after the looks wakes the next wait.
    platform::NativeWaitable waitable() const { return signal_.waitable(); }
    void clearSignal() { signal_.clear(); }

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable asked_, finished_;
    std::deque<std::shared_ptr<Launch>> queue_;
    bool ending_ = false;
    platform::WakeSignal signal_;
    std::vector<std::thread> threads_;  // last: they start once the rest is in place
};

}  // namespace morvel
