#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/pipe.h"
#include "platform/program_end.h"

namespace morvel::platform {
namespace {

// The pipes handed to the reader at most. A window runs one packer at a
// time, so one is the rule; a pipe beyond these is closed with the program.
constexpr std::size_t kMaxPipes = 16;

// fds sorted.
void closeAllBut(const int* fds, std::size_t count) {
    unsigned from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto fd = static_cast<unsigned>(fds[i]);
        if (fd > from) ::syscall(SYS_close_range, from, fd - 1, 0);
        from = fd + 1;
    }
    ::syscall(SYS_close_range, from, ~0u, 0);
}

// Reads every pipe until all its writers are gone, then ends. Runs in the
// forked copy of the program, where only async-signal-safe calls may be
// made: everything it needs was made before the fork, and it allocates
// nothing.
[[noreturn]] void drain(const int* fds, pollfd* watch, std::size_t count) {
    closeAllBut(fds, count);
    std::size_t open = count;
    char buffer[4096];
    while (open > 0) {
        if (::poll(watch, count, -1) < 0) continue;
        for (std::size_t i = 0; i < count; ++i) {
            if (watch[i].fd >= 0 && watch[i].revents != 0 && ::read(watch[i].fd, buffer, sizeof buffer) <= 0) {
                watch[i].fd = -1;  // poll passes over it from now on
                --open;
            }
        }
    }
    ::_exit(0);
}

}  // namespace

void endProgramNow(int exitCode) {
    std::fflush(nullptr);
    std::array<int, kMaxPipes> fds{};
    std::size_t count = 0;
    for (NativeWaitable fd : openReadEnds()) {
        if (count < kMaxPipes) fds[count++] = static_cast<int>(fd);
    }
    std::sort(fds.begin(), fds.begin() + static_cast<std::ptrdiff_t>(count));
    std::array<pollfd, kMaxPipes> watch{};
    for (std::size_t i = 0; i < count; ++i) watch[i] = pollfd{fds[i], POLLIN, 0};
    if (count > 0 && ::fork() == 0) drain(fds.data(), watch.data(), count);
    std::_Exit(exitCode);
}

}  // namespace morvel::platform
