#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/codepage.h"
#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/unique_fd_posix.h"

extern char** environ;

namespace morvel::platform {
namespace {

// Owns a posix_spawn_file_actions_t / posix_spawnattr_t for one launch.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A descriptor that becomes readable when the child ends, so the event pump
// can wake for it; -1 where the kernel has no pidfd (the pump then wakes by
// its timeout alone).
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#else
    (void)pid;
    return -1;
#endif
}

LaunchFailure failure(int code, const std::string& note = {}) {
    return {code, fromAnsi(std::string(std::strerror(code)) + note)};
}

// The kernel's answer to a failed exec, made to say what the user has to
// mend where it would mislead: a folder is refused as "Permission denied",
// and a script or program whose interpreter is missing as "No such file or
// directory", although the file itself is there.
LaunchFailure execFailure(int code, const std::string& program) {
    struct stat st{};
    const bool exists = ::stat(program.c_str(), &st) == 0;
    if (code == EACCES && exists && S_ISDIR(st.st_mode)) return failure(EISDIR);
    if (code == ENOENT && exists) {
        // The "#!" line, as far as the kernel reads it.
        std::string first(256, '\0');
        std::ifstream in(program, std::ios::binary);
        in.read(first.data(), static_cast<std::streamsize>(first.size()));
        first.resize(static_cast<std::size_t>(in.gcount()));
        first = first.substr(0, first.find('\n'));
        if (first.rfind("#!", 0) == 0) {
            const std::size_t from = first.find_first_not_of(" \t", 2);
            const std::size_t to = first.find_first_of(" \t\r", from);
            const std::string interpreter = from == std::string::npos ? std::string() : first.substr(from, to - from);
            // The kernel takes a carriage return as part of the name.
            if (to != std::string::npos && first[to] == '\r')
                return failure(code, " (the file's first line ends in a carriage return, which is taken as part of"
                                     " its interpreter's name " + interpreter + ")");
            return failure(code, " (the file's interpreter " + interpreter + " is missing)");
        }
        return failure(code, " (the file's program loader is missing)");
    }
    return failure(code);
}

std::uint32_t statusFromWait(int status) {
    if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 255u;
}

}  // namespace

struct ChildProcess::State {
    explicit State(pid_t child) : pid(child), pidFd(openPidFd(child)) {}

    pid_t pid = 0;
    UniqueFd pidFd;
    bool reaped = false;
    std::uint32_t status = kStillActive;

    void poll() {
        if (reaped || pid <= 0) return;
        int st = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &st, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid) {
            reaped = true;
            status = statusFromWait(st);
        } else if (r < 0) {
            // Somebody else reaped it: it has ended, its code is lost.
            reaped = true;
            status = 255u;
        }
    }

    // Whether the child has ended, without reaping it: while it is an
    // unreaped zombie its id (and so its group's) cannot be reused, and
    // the group can still be signalled safely.
    bool exited() {
        if (reaped) return true;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) return false;
            poll();  // reaped elsewhere: poll() notes it
            return true;
        }
        return info.si_pid == pid;
    }

    // Waits until the child has ended or until is reached.
    bool waitExited(std::chrono::steady_clock::time_point until) {
        while (!exited()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            const int step = static_cast<int>(std::min<long long>(left.count(), 10));
            if (pidFd.isOpen()) {
                pollfd p{pidFd.get(), POLLIN, 0};
                ::poll(&p, 1, step);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(step));
            }
        }
        return true;
    }
};

ChildProcess::ChildProcess() = default;
ChildProcess::~ChildProcess() { close(); }
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

std::optional<LaunchFailure> ChildProcess::launch(const std::string& commandLine, const std::string& startDir,
                                                  const PipeEnd& output) {
    close();
    std::vector<std::string> args = splitCommandLine(commandLine);
    if (args.empty() || args[0].empty()) return failure(ENOENT, " (the command line names no program)");
    if (!output.isOpen()) return failure(EBADF);
    if (!startDir.empty()) {
        struct stat st{};
        if (::stat(startDir.c_str(), &st) != 0) return failure(errno, " (the start folder " + startDir + ")");
        if (!S_ISDIR(st.st_mode)) return failure(ENOTDIR, " (the start folder " + startDir + ")");
    }
    // The child enters its start folder before the exec: a relative program
    // name must still mean the file beside us that the caller checked.
    std::string program = args[0];
    if (program[0] != '/' && !startDir.empty()) {
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) return failure(errno, " (the current folder)");
            cwd.resize(cwd.size() * 2);
        }
        program = std::string(cwd.data()) + "/" + program;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    SpawnSetup s;
    const int out = static_cast<int>(output.native());
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&s.actions, out, 1);
    posix_spawn_file_actions_adddup2(&s.actions, out, 2);
    if (!startDir.empty()) posix_spawn_file_actions_addchdir_np(&s.actions, startDir.c_str());
    // Whatever a library of ours opened without close-on-exec stays with us:
    // the child must hold no descriptor but its three standard streams, or a
    // pipe of another run would stay open in it.
    posix_spawn_file_actions_addclosefrom_np(&s.actions, 3);

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&s.attr, &none);
    posix_spawnattr_setsigdefault(&s.attr, &all);
    // A process group of its own, led by the child, so that terminate()
    // reaches whatever the child starts as well.
    posix_spawnattr_setpgroup(&s.attr, 0);
    posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    // glibc reports a failed exec (missing, not executable, a directory) or
    // chdir from posix_spawn itself, so the launch fails synchronously. Not
    // posix_spawnp: a name without "/" would be looked up in PATH and run
    // some other file than the one checked.
    pid_t pid = 0;
    if (const int rc = ::posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ); rc != 0)
        return execFailure(rc, program);

    state_ = std::make_unique<State>(pid);
    return std::nullopt;
}

bool ChildProcess::isOpen() const { return state_ != nullptr; }

std::int32_t ChildProcess::id() const { return state_ ? static_cast<std::int32_t>(state_->pid) : 0; }

bool ChildProcess::hasEnded() {
    if (!state_) return true;
    state_->poll();
    return state_->reaped;
}

std::uint32_t ChildProcess::exitCode() {
    if (!state_) return kStillActive;
    state_->poll();
    return state_->status;
}

NativeWaitable ChildProcess::endedWaitable() const { return state_ ? state_->pidFd.get() : -1; }

bool ChildProcess::terminate(std::chrono::milliseconds grace) {
    const auto graceOver = std::chrono::steady_clock::now() + grace;
    askToEnd();
    return awaitEnd(graceOver);
}

void ChildProcess::askToEnd() {
    if (!state_) return;
    State& s = *state_;
    // The child itself too, in case it left its group.
    ::kill(-s.pid, SIGTERM);
    if (!s.exited()) ::kill(s.pid, SIGTERM);
}

bool ChildProcess::awaitEnd(std::chrono::steady_clock::time_point graceOver) {
    if (!state_) return false;
    State& s = *state_;
    const pid_t group = s.pid;
    s.waitExited(graceOver);
    // Whatever is left of the group, a grandchild that ignores SIGTERM or
    // is still on its way out, goes now; the child's unreaped id keeps the
    // group's from being reused meanwhile.
    ::kill(-group, SIGKILL);
    if (!s.exited()) ::kill(s.pid, SIGKILL);
    const bool ended = s.waitExited(graceOver + std::chrono::seconds(1));
    s.poll();
    return ended && s.reaped;
}

void ChildProcess::close() {
    if (!state_) return;
    state_->poll();
    if (!state_->reaped) {
        // Nobody reads its status any more; a waiter of its own reaps it when
        // it ends, so it never lingers as a zombie and the window never waits.
        const pid_t pid = state_->pid;
        std::thread([pid] {
            int st;
            while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    state_.reset();
}

}  // namespace morvel::platform
