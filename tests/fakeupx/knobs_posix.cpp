/*
 * Appends log records, forks the process that keeps the output open, and controls how SIGTERM ends
 * the program. endSlowly moves SIGTERM from a handler to a waiting thread, which logs through
 * appendRecord, waits for its peers' records and then dies by raiseSignal.
 */
#include "knobs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "argv_log.h"
#include "file_io.h"

namespace fakeupx {

std::string logArguments(const std::string& path, int argc, const char* const* argv) {
    return appendRecord(path, formatArgvRecord(argc, argv));
}

std::string appendRecord(const std::string& path, const std::string& record) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) return std::strerror(errno);
    const ssize_t n = ::write(fd.get(), record.data(), record.size());
    if (n != static_cast<ssize_t>(record.size())) return n < 0 ? std::strerror(errno) : "short write";
    if (const int error = fd.close()) return std::strerror(error);
    return {};
}

std::string startGrandchild(unsigned long milliseconds) {
    const pid_t pid = ::fork();
    if (pid < 0) return std::strerror(errno);
    if (pid == 0) {
        sleepFor(milliseconds);
        const char words[] = "the grandchild lets go\n";
        // A direct write, followed by _exit, leaves alone any stdio buffers copied by the fork;
        // flushing them here would print the parent's pending output twice.
        [[maybe_unused]] const ssize_t n = ::write(1, words, sizeof words - 1);
        ::_exit(0);
    }
    return {};
}

void endSlowly(unsigned long packers, const std::string& spanLog, const std::string& name) {
    // Threads inherit the signal mask, so this must run before other threads start, or one of them
    // could still take SIGTERM.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    // Blocked in every thread, taken by the one below alone.
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([=] {
        int signal = 0;
        ::sigwait(&set, &signal);
        appendRecord(spanLog, "T " + name + "\n");
        awaitRecords(spanLog, "T ", packers);
        appendRecord(spanLog, "E " + name + "\n");
        raiseSignal(SIGTERM);
    }).detach();
}

void raiseSignal(int signal) {
    ::signal(signal, SIG_DFL);
    // The thread from endSlowly runs with SIGTERM blocked, so without unblocking it the raised
    // signal would stay pending and the program would live on.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

}  // namespace fakeupx
