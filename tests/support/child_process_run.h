#pragma once
// Runs a piece of a test in a forked child process, for conditions that
// must not touch the test process itself: a file size limit, or rights
// given up for good.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "child_wait.h"

namespace morvel::testing {

// The uid a child takes when a test needs the rights of an ordinary user
// but runs as root, for whom a read-only folder is writable all the same.
inline constexpr uid_t kNobody = 65534;

// body's result, run in a child; with asOrdinaryUser, a child of root first
// becomes kNobody (files it must reach have to be open to everyone).
inline bool runInChildProcess(const std::function<bool()>& body, bool asOrdinaryUser = false) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << "cannot fork";
        return false;
    }
    if (pid == 0) {
        if (asOrdinaryUser && ::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (!waitForChild(pid, status, "the test's child process")) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        ADD_FAILURE() << "child process failed, status " << status;
        return false;
    }
    return WEXITSTATUS(status) == 0;
}

}  // namespace morvel::testing
