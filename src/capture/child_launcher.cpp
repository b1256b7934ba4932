/*
 * Passes launches from the asking thread to worker threads through one queue under one mutex. A
 * worker runs each launch unlocked, leaves the outcome in the shared Launch and then marks it
 * done. That mark hands the child and failure back to the asker, who sees it through await() or
 * the raised signal.
 */
#include "capture/child_launcher.h"

#include <algorithm>
#include <exception>

#include "platform/codepage.h"
#include "platform/event_pump.h"

namespace morvel {

ChildLauncher::ChildLauncher(int threads) {
    // A count of 0 still gives one thread, or await() would block forever.
    for (int k = 0; k < std::max(threads, 1); ++k) threads_.emplace_back([this] { serve(); });
}

ChildLauncher::~ChildLauncher() {
    // Its signal closes with it.
    const platform::NativeWaitable signal = signal_.waitable();
    platform::endWaits(std::span(&signal, 1));
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    asked_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ChildLauncher::ask(std::shared_ptr<Launch> launch) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(launch));
    }
    asked_.notify_one();
}

void ChildLauncher::await(const Launch& launch) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return launch.done(); });
}

void ChildLauncher::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return ending_ || !queue_.empty(); });
        // Empty here means ending: launches still queued are started first.
        if (queue_.empty()) return;
        const std::shared_ptr<Launch> launch = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        try {
            if (launch->prepare) launch->prepare();
            launch->failure = launch->child.launch(launch->commandLine, launch->startDir, *launch->output);
        } catch (const std::exception& e) {
            // Out of memory, say: the asker learns it as a failed launch.
            launch->failure = platform::LaunchFailure{0, platform::fromAnsi(e.what())};
        }
        lock.lock();
        // Set under the mutex, so it cannot slip between await()'s check and its sleep and lose
        // the wakeup.
        launch->done_.store(true, std::memory_order_release);
        finished_.notify_all();
        signal_.raise();
    }
}

}  // namespace morvel
