#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/pipe.h"
#include "platform/program_end.h"

namespace morvel::platform {
namespace {

void closeAllBut(std::vector<int> keep) {
    std::sort(keep.begin(), keep.end());
    unsigned from = 0;
    for (int fd : keep) {
        if (static_cast<unsigned>(fd) > from) ::syscall(SYS_close_range, from, static_cast<unsigned>(fd) - 1, 0);
        from = static_cast<unsigned>(fd) + 1;
    }
    ::syscall(SYS_close_range, from, ~0u, 0);
}

// Reads every pipe until all its writers are gone, then ends. Runs in the
// forked copy of the program, so only async-signal-safe calls are made.
[[noreturn]] void drain(std::vector<int> fds) {
    closeAllBut(fds);
    std::vector<pollfd> watch;
    for (int fd : fds) watch.push_back(pollfd{fd, POLLIN, 0});
    char buffer[4096];
    while (!watch.empty()) {
        if (::poll(watch.data(), watch.size(), -1) < 0) continue;
        for (std::size_t i = 0; i < watch.size();) {
            if (watch[i].revents != 0 && ::read(watch[i].fd, buffer, sizeof buffer) <= 0) {
                watch.erase(watch.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    ::_exit(0);
}

}  // namespace

void endProgramNow(int exitCode) {
    std::fflush(nullptr);
    std::vector<int> pipes;
    for (NativeWaitable fd : openReadEnds()) pipes.push_back(static_cast<int>(fd));
    if (!pipes.empty() && ::fork() == 0) drain(std::move(pipes));
    std::_Exit(exitCode);
}

}  // namespace morvel::platform
