#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"
#include "platform/unique_fd_posix.h"

namespace morvel::platform {
namespace {

std::u16string failure(int code, const std::string& what) { return fromAnsi(what + ": " + std::strerror(code)); }

// The temporary: removed on every way out unless it became the file.
struct Temporary {
    std::string path;
    bool kept = false;
    ~Temporary() {
        if (!kept) ::unlink(path.c_str());
    }
};

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::optional<std::u16string> writeFileReplacing(std::u16string_view path, std::string_view bytes) {
    std::string target = toAnsi(path);
    if (target.empty() || target.find('\0') != std::string::npos) {
        return failure(EINVAL, "Cannot write to an empty or invalid file name");
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return failure(EISDIR, "Cannot write " + target);
    // The name is cut so that the suffix cannot push it past the name limit.
    Temporary temporary{folder + "." + name.substr(0, 200) + ".XXXXXX"};
    UniqueFd out(::mkostemp(temporary.path.data(), O_CLOEXEC));
    if (!out.isOpen()) {
        const int err = errno;
        temporary.kept = true;  // nothing was made
        return failure(err, "Cannot create a temporary file beside " + target);
    }
    if (::fchmod(out.get(), newFileMode()) != 0) return failure(errno, "Cannot write " + temporary.path);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(out.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure(n < 0 ? errno : EIO, "Cannot write " + temporary.path);
        done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename: after a crash the file is the old one or
    // the whole new one.
    if (::fsync(out.get()) != 0) return failure(errno, "Cannot write " + temporary.path);
    if (const int err = out.closeReportingErrno(); err != 0) return failure(err, "Cannot write " + temporary.path);
    if (::rename(temporary.path.c_str(), target.c_str()) != 0) return failure(errno, "Cannot replace " + target);
    temporary.kept = true;
    return std::nullopt;
}

}  // namespace morvel::platform
