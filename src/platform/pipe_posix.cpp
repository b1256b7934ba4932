/*
 * Makes close-on-exec pipes and reads them by polling: peekPipe reports how many bytes are
 * waiting, and a readPipe of no more than that need not block. Read ends are made through
 * PipeEnd::readEnd, which lists them until they are closed.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/codepage.h"
#include "platform/pipe.h"

namespace morvel::platform {

void PipeEnd::closeNative(NativeWaitable handle) {
    // Linux releases the descriptor even when close reports EINTR, so it is
    // never retried.
    ::close(static_cast<int>(handle));
}

std::optional<PipeFailure> createPipe(PipeEnd& readEnd, PipeEnd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        const int code = errno;
        return PipeFailure{code, fromAnsi(std::strerror(code))};
    }
    // Owned before the read end is listed: should the listing throw, both descriptors are still
    // closed.
    PipeEnd write(fds[1]);
    readEnd = PipeEnd::readEnd(fds[0]);
    writeEnd = std::move(write);
    return std::nullopt;
}

bool peekPipe(const PipeEnd& readEnd, std::uint32_t& available) {
    const int fd = static_cast<int>(readEnd.native());
    int count = 0;
    if (::ioctl(fd, FIONREAD, &count) != 0) return false;
    if (count > 0) {
        available = static_cast<std::uint32_t>(count);
        return true;
    }
    // Empty: broken once no write end is left anywhere.
    pollfd p{fd, POLLIN, 0};
    // The zero timeout only samples the state. An interrupted poll counts as an open pipe with 0
    // bytes, not as a broken one.
    if (::poll(&p, 1, 0) < 0) return errno == EINTR ? (available = 0, true) : false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    available = 0;
    return true;
}

bool readPipe(const PipeEnd& readEnd, char* buffer, std::uint32_t size, std::uint32_t& bytesRead) {
    ssize_t n;
    do {
        n = ::read(static_cast<int>(readEnd.native()), buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    // At end of stream n is 0, which is still success here, with bytesRead 0.
    bytesRead = static_cast<std::uint32_t>(n);
    return true;
}

}  // namespace morvel::platform
