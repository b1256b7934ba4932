#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/codepage.h"
#include "platform/temporary_file_posix.h"
#include "platform/unique_fd_posix.h"

namespace morvel::platform {
namespace {

std::u16string failure(int code, const std::string& what) { return fromAnsi(what + ": " + std::strerror(code)); }

// Made with 0666 so that the system applies the umask, as for any new
// file; the name's last six characters are taken until one is free.
int createTemporary(std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::minstd_rand pick(seed());
    for (int tries = 0; tries < 100; ++tries) {
        for (std::size_t i = path.size() - 6; i < path.size(); ++i) path[i] = kLetters[pick() % (sizeof kLetters - 1)];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::optional<std::u16string> writeFileReplacing(std::u16string_view path, std::string_view bytes) {
    std::string target = toAnsi(path);
    if (target.empty() || target.find('\0') != std::string::npos) {
        return failure(EINVAL, "Cannot write to an empty or invalid file name");
    }
    std::optional<std::string> pattern = temporaryPatternBeside(target);
    if (!pattern) return failure(EISDIR, "Cannot write " + target);
    TemporaryFile temporary(std::move(*pattern));
    UniqueFd out(createTemporary(temporary.name()));
    if (!out.isOpen()) {
        const int err = errno;
        temporary.keep();  // nothing was made
        return failure(err, "Cannot create a temporary file beside " + target);
    }
    // An old file keeps its permission bits. A link at the name is replaced
    // by the new file rather than written through.
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(out.get(), old.st_mode & 0777) != 0) {
        return failure(errno, "Cannot write " + target);
    }
    // The messages name the file the user chose, not the hidden temporary.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(out.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure(n < 0 ? errno : EIO, "Cannot write " + target);
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename: after a crash the file is the old one or
    // the whole new one.
    if (::fsync(out.get()) != 0) return failure(errno, "Cannot write " + target);
    if (const int err = out.closeReportingErrno(); err != 0) return failure(err, "Cannot write " + target);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return failure(errno, "Cannot replace " + target);
    temporary.keep();
    return std::nullopt;
}

}  // namespace morvel::platform
