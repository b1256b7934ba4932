#pragma once
// Waits on a test's child process with a deadline: a child that does not
// do what the test waits for in time is killed, and the test fails with a
// message that names the wait instead of hanging.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace morvel::testing {

inline constexpr std::chrono::seconds kChildDeadline{60};

// Kills pid and collects it; a killed child ends at once.
inline void killChild(pid_t pid) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// True once pid has ended, its status in status. Past the limit the child
// is killed and the test fails with "<what> did not end within ...".
inline bool waitForChild(pid_t pid, int& status, const std::string& what,
                         std::chrono::milliseconds limit = kChildDeadline) {
    const auto until = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) {
            ADD_FAILURE() << "waiting for " << what << ": " << std::strerror(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            killChild(pid);
            ADD_FAILURE() << what << " did not end within " << limit.count() / 1000.0 << " s";
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

// Reads one byte from fd, waiting at most limit: false at end of file, on
// an error, or (with a failure that names what) past the limit.
inline bool readByteWithin(int fd, char& byte, const std::string& what,
                           std::chrono::milliseconds limit = kChildDeadline) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << "no " << what << " within " << limit.count() / 1000.0 << " s";
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready <= 0) continue;  // interrupted, or the time left is checked above
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1;
    }
}

// Appends everything read from fd to out until end of file, waiting at
// most limit in all: false on an error or (with a failure that names what)
// past the limit.
inline bool readAllWithin(int fd, std::string& out, const std::string& what,
                          std::chrono::milliseconds limit = kChildDeadline) {
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ADD_FAILURE() << what << " still open after " << limit.count() / 1000.0 << " s";
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready <= 0) continue;  // interrupted, or the time left is checked above
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace morvel::testing
