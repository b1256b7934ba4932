#include "platform/file_facts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/temporary_file_posix.h"
#include "platform/unique_fd_posix.h"

namespace morvel::platform {
namespace {

// The bytes of a path, or empty when it cannot name anything: a NUL would
// cut the path short and name a different entry.
std::string osPath(std::u16string_view path) {
    std::string bytes = toAnsi(path);
    if (bytes.find('\0') != std::string::npos) bytes.clear();
    return bytes;
}

std::optional<struct stat> statOf(std::u16string_view path) {
    const std::string bytes = osPath(path);
    struct stat st;
    if (bytes.empty() || ::stat(bytes.c_str(), &st) != 0) return std::nullopt;
    return st;
}

CopyFailure failure(int code, const std::string& what) {
    return {code, fromAnsi(what + ": " + std::strerror(code))};
}

// For the step that has just failed. Takes views, so that nothing can
// overwrite errno before it is read.
CopyFailure failedStep(std::string_view what, std::string_view path) {
    const int code = errno;
    return failure(code, std::string(what) + std::string(path));
}

// Writes all of size bytes, resuming after interruptions and short writes.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// 0 when the whole of source went to target, else the errno of the step
// that failed, with readFailed saying which side.
int copyContents(int source, int target, bool& readFailed) {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            readFailed = true;
            return errno;
        }
        if (!writeAll(target, buffer.data(), static_cast<std::size_t>(n))) {
            readFailed = false;
            return errno;
        }
    }
}

}  // namespace

std::optional<std::int64_t> fileLength(std::u16string_view path) {
    const auto st = statOf(path);
    if (!st) return std::nullopt;
    return static_cast<std::int64_t>(st->st_size);
}

std::optional<std::uint32_t> fileAttributes(std::u16string_view path) {
    const auto st = statOf(path);
    if (!st) return std::nullopt;
    return S_ISDIR(st->st_mode) ? kAttrDirectory : 0u;
}

bool isExecutableFile(std::u16string_view path) {
    const auto st = statOf(path);
    return st && S_ISREG(st->st_mode) && ::access(osPath(path).c_str(), X_OK) == 0;
}

bool isLink(std::u16string_view path) {
    const std::string bytes = osPath(path);
    struct stat st;
    return !bytes.empty() && ::lstat(bytes.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<FileIdentity> fileIdentity(std::u16string_view path) {
    const auto st = statOf(path);
    if (!st) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st->st_dev), static_cast<std::uint64_t>(st->st_ino)};
}

namespace {

// Moves the finished copy to target; without replace, never over an entry
// that is there: renameat2 where the file system knows it, else a hard link
// (which fails on an existing name too) and the temporary's removal.
bool putInPlace(const std::string& temporary, const std::string& target, bool replace) {
    if (replace) return ::rename(temporary.c_str(), target.c_str()) == 0;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    return ::link(temporary.c_str(), target.c_str()) == 0;
}

}  // namespace

std::optional<CopyFailure> copyFile(std::u16string_view from, std::u16string_view to, ExistingTarget existing) {
    const bool replace = existing == ExistingTarget::Replace;
    const std::string source = osPath(from);
    const std::string target = osPath(to);
    if (source.empty()) return failure(EINVAL, "Cannot copy from an empty or invalid file name");
    if (target.empty()) return failure(EINVAL, "Cannot copy to an empty or invalid file name");

    // Without O_NONBLOCK, opening a pipe would wait for a writer; on an
    // ordinary file it changes nothing.
    UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.isOpen()) return failedStep("Cannot open ", source);
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return failedStep("Cannot read the facts of ", source);
    if (!S_ISREG(st.st_mode)) {
        return failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "Cannot copy " + source);
    }

    std::optional<std::string> pattern = temporaryPatternBeside(target);
    if (!pattern) return failure(EISDIR, "Cannot write " + target);
    UniqueFd out(::mkostemp(pattern->data(), O_CLOEXEC));
    if (!out.isOpen()) return failedStep("Cannot create a temporary file beside ", target);
    TemporaryFile temporary(std::move(*pattern));

    // Only the read, write and execute bits: set-id bits on a copy would
    // hand out rights that nobody gave to this file.
    if (::fchmod(out.get(), st.st_mode & 0777) != 0) {
        return failedStep("Cannot set the permissions of ", temporary.path());
    }
    bool readFailed = false;
    if (const int err = copyContents(in.get(), out.get(), readFailed); err != 0) {
        return failure(err, readFailed ? "Cannot read " + source : "Cannot write " + temporary.path());
    }
    // After the last write, which would stamp the time anew; the access time
    // is the copy's own.
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::futimens(out.get(), times) != 0) return failedStep("Cannot set the time of ", temporary.path());
    // Flushed before the rename: after a crash the target is the old file or
    // the whole new one, never a renamed but empty copy.
    if (::fsync(out.get()) != 0) return failedStep("Cannot write ", temporary.path());
    if (const int err = out.closeReportingErrno(); err != 0) {
        return failure(err, "Cannot write " + temporary.path());
    }
    if (!putInPlace(temporary.path(), target, replace)) {
        return failedStep(replace ? "Cannot replace " : "Cannot create ", target);
    }
    // After a link the temporary is a second name of the copy and goes.
    struct stat left;
    if (::lstat(temporary.path().c_str(), &left) != 0) temporary.keep();
    return std::nullopt;
}

namespace {

// Reads up to size bytes, resuming after interruptions; -1 on failure.
ssize_t readFully(int fd, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The facts of an open side that compareContents needs, or its failure.
std::optional<CopyFailure> comparable(const UniqueFd& fd, const std::string& path, struct stat& st) {
    if (!fd.isOpen()) return failedStep("Cannot open ", path);
    if (::fstat(fd.get(), &st) != 0) return failedStep("Cannot read the facts of ", path);
    if (!S_ISREG(st.st_mode)) return failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "Cannot compare " + path);
    return std::nullopt;
}

}  // namespace

ContentsCompared compareContents(std::u16string_view a, std::u16string_view b) {
    const std::string paths[2] = {osPath(a), osPath(b)};
    for (const std::string& p : paths) {
        if (p.empty()) return {false, failure(EINVAL, "Cannot compare an empty or invalid file name")};
    }
    struct stat st[2];
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const UniqueFd first(::open(paths[0].c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (auto failed = comparable(first, paths[0], st[0])) return {false, failed};
    const UniqueFd second(::open(paths[1].c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (auto failed = comparable(second, paths[1], st[1])) return {false, failed};
    const int fds[2] = {first.get(), second.get()};
    if (st[0].st_size != st[1].st_size) return {false, std::nullopt};
    std::vector<char> buffers[2] = {std::vector<char>(64 * 1024), std::vector<char>(64 * 1024)};
    for (;;) {
        ssize_t n[2];
        for (int i = 0; i < 2; ++i) {
            n[i] = readFully(fds[i], buffers[i].data(), buffers[i].size());
            if (n[i] < 0) return {false, failedStep("Cannot read ", paths[i])};
        }
        if (n[0] != n[1] || std::memcmp(buffers[0].data(), buffers[1].data(), static_cast<std::size_t>(n[0])) != 0)
            return {false, std::nullopt};
        if (n[0] == 0) return {true, std::nullopt};
    }
}

}  // namespace morvel::platform
