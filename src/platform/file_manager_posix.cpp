#include "platform/file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/conventions.h"
#include "platform/unique_fd_posix.h"

namespace morvel::platform {
namespace {

constexpr char kOpener[] = "xdg-open";

std::u16string failure(int code) { return fromAnsi(std::string("Cannot start ") + kOpener + ": " + std::strerror(code)); }

// The opener's full path from PATH, found before the fork, where the child
// could not safely look for it; empty when no entry holds a program of
// that name.
std::string findOnPath() {
    const char* path = std::getenv("PATH");
    std::string entries = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= entries.size()) {
        std::size_t to = entries.find(':', from);
        if (to == std::string::npos) to = entries.size();
        std::string folder = entries.substr(from, to - from);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + kOpener;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return {};
}

}  // namespace

std::optional<std::u16string> showInFileManager(std::u16string_view file) {
    std::string folder = toAnsi(folderPart(file));
    if (folder.empty() || folder.find('\0') != std::string::npos) return failure(EINVAL);
    const std::string program = findOnPath();
    if (program.empty()) return failure(ENOENT);

    // The opener runs as a grandchild whose parent ends at once, so that it
    // is the system's to reap; a close-on-exec pipe carries the errno of a
    // failed exec back, and closes unwritten on a successful one.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return failure(errno);
    UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
    char* const argv[] = {const_cast<char*>(kOpener), folder.data(), nullptr};
    const pid_t middle = ::fork();
    if (middle < 0) return failure(errno);
    if (middle == 0) {
        // Only async-signal-safe calls from here on.
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::setsid();
            ::execv(program.c_str(), argv);
            const int err = errno;
            (void)!::write(writeEnd.get(), &err, sizeof err);
            ::_exit(127);
        }
        if (opener < 0) {
            const int err = errno;
            (void)!::write(writeEnd.get(), &err, sizeof err);
        }
        ::_exit(0);
    }
    writeEnd.closeReportingErrno();
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = ::read(readEnd.get(), &err, sizeof err)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof err)) return failure(err);
    return std::nullopt;
}

}  // namespace morvel::platform
