#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace fakeupx {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

UniqueFd::~UniqueFd() { close(); }

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int UniqueFd::close() {
    if (fd_ < 0) return 0;
    // Linux closes the descriptor even when close reports EINTR: no retry.
    const int rc = ::close(release());
    return rc == 0 ? 0 : errno;
}

FileContents readWholeFile(const std::string& name) {
    FileContents result;
    result.path = name;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        result.error = errno;
        result.status = (errno == ENOENT || errno == ENOTDIR) ? FileContents::Status::NotFound
                                                              : FileContents::Status::Failed;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = FileContents::Status::NotAFile;
        return result;
    }
    // Replace the file a link points to, not the link itself.
    if (char* real = ::realpath(name.c_str(), nullptr)) {
        result.path = real;
        std::free(real);
    }
    UniqueFd fd(::open(result.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.error = errno;
        return result;
    }
    result.mode = st.st_mode & 07777;
    result.bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = errno;
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        result.bytes.insert(result.bytes.end(), buffer, buffer + n);
    }
    result.status = FileContents::Status::Ok;
    return result;
}

namespace {

std::string failure(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The temporary beside the file, reached through the folder's descriptor:
// a path near the system's length limit leaves no room for a longer name
// beside it, but the name alone is short. Removed unless renamed into place.
struct TemporaryName {
    int folder = -1;
    std::string name;
    bool keep = false;
    ~TemporaryName() {
        if (!keep && !name.empty()) ::unlinkat(folder, name.c_str(), 0);
    }
};

// The first temporary of base's sequence that can be made new in folder;
// an invalid descriptor with errno set when none can (EEXIST: all taken).
UniqueFd createTemporary(int folder, const std::string& base, TemporaryName& temporary) {
    for (int number = -1; number < kTemporaryNumbers; ++number) {
        std::string name = temporaryName(base, number);
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        UniqueFd fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.get() < 0 && errno == EEXIST) continue;
        if (fd.get() >= 0) {
            temporary.folder = folder;
            temporary.name = std::move(name);
        }
        return fd;
    }
    errno = EEXIST;
    return UniqueFd();
}

// Writes all of bytes; the errno of the failure, or 0.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

std::string replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                        const std::function<void()>& halfway) {
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return failure("cannot open the folder", errno);
    TemporaryName temporary;
    UniqueFd fd = createTemporary(folder.get(), base, temporary);
    if (fd.get() < 0) {
        const int error = errno;
        if (error == EEXIST) return kNoTemporaryName;
        return failure(("cannot create the temporary file " + temporaryName(base, -1)).c_str(), error);
    }

    const std::size_t half = bytes.size() / 2;
    if (const int error = writeAll(fd.get(), bytes.subspan(0, half))) return failure("cannot write", error);
    if (halfway) halfway();
    if (const int error = writeAll(fd.get(), bytes.subspan(half))) return failure("cannot write", error);
    if (::fchmod(fd.get(), mode) != 0) return failure("cannot set permissions", errno);
    if (::fsync(fd.get()) != 0) return failure("cannot write", errno);
    if (const int error = fd.close()) return failure("cannot write", error);
    if (::renameat(folder.get(), temporary.name.c_str(), folder.get(), base.c_str()) != 0) {
        return failure("cannot replace", errno);
    }
    temporary.keep = true;
    return {};
}

}  // namespace fakeupx
