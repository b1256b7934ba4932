#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

#include "platform/codepage.h"
#include "platform/unique_fd_posix.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"

namespace morvel::platform {
namespace {

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempRandomLength = 6;

// A link to the settings file (into a folder of dotfiles, say) must stay a
// link, so the file it points to is the one replaced.
std::string fileBehindLinks(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

void splitFolder(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
}

// Removes the new files that writers killed before their rename left
// behind. Called only under the folder lock, so none of them is in use.
void removeLeftovers(int folderFd, const std::string& name) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listFd), &::closedir);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const std::string prefix = name + std::string(kTempMark);
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() != prefix.size() + kTempRandomLength || !entryName.starts_with(prefix)) continue;
        struct stat st {};
        if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
    }
}

ProfileWriteResult failure(int code) { return {false, std::strerror(code)}; }

ProfileWriteResult failure(const char* reason) { return {false, reason}; }

enum class Current { Missing, Read, Failed };

// With Failed, error says why.
Current readCurrent(int folderFd, const std::string& name, std::string& text, struct stat& st,
                    ProfileWriteResult& error) {
    // O_NONBLOCK: a named pipe in the file's place must not hold the close
    // until somebody writes to it; it is then refused as no ordinary file.
    const UniqueFd fd(::openat(folderFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen()) {
        if (errno == ENOENT) return Current::Missing;
        error = failure(errno);
        return Current::Failed;
    }
    if (::fstat(fd.get(), &st) != 0) {
        error = failure(errno);
        return Current::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? failure(EISDIR) : failure("Not an ordinary file");
        return Current::Failed;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) return Current::Read;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = failure(errno);
            return Current::Failed;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// 0, or the errno of the write that failed.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The new file beside the old one; removed on destruction unless it has
// been renamed over the old one.
class TempFile {
public:
    TempFile(int folderFd, const std::string& name) : folderFd_(folderFd) {
        static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name_ = name + std::string(kTempMark);
            for (std::size_t i = 0; i < kTempRandomLength; ++i) name_ += kChars[pick(random)];
            // 0666 lets the umask decide the bits of a new settings file, as
            // for any file the user creates.
            fd_ = ::openat(folderFd, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            error_ = fd_ >= 0 ? 0 : errno;
            if (fd_ >= 0 || errno != EEXIST) return;
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (fd_ >= 0 && !renamed_) ::unlinkat(folderFd_, name_.c_str(), 0);
    }

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int error() const { return error_; }  // why it could not be made
    bool renameOver(const std::string& target) {
        renamed_ = ::renameat(folderFd_, name_.c_str(), folderFd_, target.c_str()) == 0;
        return renamed_;
    }

private:
    int folderFd_;
    int fd_ = -1;
    int error_ = 0;
    std::string name_;
    bool renamed_ = false;
};

}  // namespace

ProfileWriteResult writeProfileStrings(const std::vector<ProfileValue>& values, const std::string& path) {
    for (const ProfileValue& v : values) {
        if (!profile_text::canStore(v.section, v.key, v.value)) {
            return failure("A name or value holds a line break or cannot be stored");
        }
    }
    std::string folder, name;
    splitFolder(fileBehindLinks(path), folder, name);
    if (name.empty()) return failure(EISDIR);

    const UniqueFd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isOpen()) return failure(errno);
    // The folder lock makes writers of the same folder take turns, so no
    // write is lost to another's read-modify-write, and any new file found
    // under it was left by a writer that died. Released when folderFd closes.
    // Without lock support the write goes ahead and leftovers stay.
    if (::flock(folderFd.get(), LOCK_EX) == 0) removeLeftovers(folderFd.get(), name);

    std::string text;
    struct stat st {};
    ProfileWriteResult error;
    const Current current = readCurrent(folderFd.get(), name, text, st, error);
    if (current == Current::Failed) return error;
    // A file the user made read-only stays as it is, as on Windows, although
    // the rename would replace it.
    if (current == Current::Read && ::faccessat(folderFd.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
        return failure(errno);
    }
    std::string updated = text;
    for (const ProfileValue& v : values) updated = profile_text::withValue(updated, v.section, v.key, v.value);
    if (current == Current::Read && updated == text) return {};

    TempFile temp(folderFd.get(), name);
    if (!temp.isOpen()) return failure(temp.error());
    if (const int code = writeAll(temp.fd(), updated); code != 0) return failure(code);
    if (current == Current::Read) {
        // When root saves a user's settings the file stays the user's. For
        // anyone else the change of owner fails and the file becomes the
        // writer's, as any rewrite would make it; so its result is ignored.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(temp.fd(), st.st_uid, st.st_gid);
        }
        if (::fchmod(temp.fd(), st.st_mode & 07777) != 0) return failure(errno);
    }
    if (::fsync(temp.fd()) != 0 || !temp.renameOver(name)) return failure(errno);
    // The new file is in place now; a failed flush of the folder only means
    // the rename might not survive a power cut, so it is not a failure.
    ::fsync(folderFd.get());
    return {};
}

// The code page is UTF-8 here, so a file with the mark and one without
// take the same bytes for the same text.
ProfileWriteResult writeProfileTexts(const std::vector<ProfileText>& values, const std::u16string& path) {
    std::vector<ProfileValue> bytes;
    bytes.reserve(values.size());
    for (const ProfileText& v : values) bytes.push_back({toAnsi(v.section), toAnsi(v.key), toAnsi(v.value)});
    return writeProfileStrings(bytes, toAnsi(path));
}

}  // namespace morvel::platform
