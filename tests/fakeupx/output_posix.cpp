/*
 * Gathers report text in memory and writes it to POSIX file descriptors. Standard output text
 * leaves once 64 KiB are pending or on flush; lines for standard error are written at once, after
 * the pending text.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>

namespace fakeupx {

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal arrived before any byte was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void Output::text(std::string_view bytes) {
    pending_.append(bytes);
    if (pending_.size() >= (1u << 16)) flush();
}

void Output::line(std::string_view line) {
    pending_.append(line);
    pending_.append(kLineBreak);
    if (pending_.size() >= (1u << 16)) flush();
}

void Output::errorLine(std::string_view line) {
    if (!errorsToStderr_) {
        this->line(line);
        return;
    }
    // Keep the order of the two streams on a shared pipe.
    flush();
    std::string whole(line);
    whole.append(kLineBreak);
    writeAll(STDERR_FILENO, whole);
}

void Output::flush() {
    writeAll(STDOUT_FILENO, pending_);
    pending_.clear();
}

}  // namespace fakeupx
