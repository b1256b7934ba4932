// Whole-file reading and crash-safe replacing on Windows. A file's "mode"
// here is its attribute bits (read-only, hidden, system, archive), which the
// replaced file keeps.
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "file_io.h"
#include "system_message_windows.h"

namespace fakeupx {
namespace {

// A file with none of these bits, such as a plain FILE_ATTRIBUTE_NORMAL one, gets mode 0 from
// readWholeFile; replaceFile turns that 0 back into FILE_ATTRIBUTE_NORMAL.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

std::string failure(const char* what, DWORD error) { return std::string(what) + ": " + systemMessage(error); }

// Closes one Win32 handle exactly once.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return h_; }
    bool isOpen() const { return h_ != INVALID_HANDLE_VALUE; }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }
    // Marks the handle closed even when CloseHandle fails, so the destructor does not close the
    // same value again. With nothing open it reports success.
    bool close() {
        if (!isOpen()) return true;
        const bool ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// Removed unless moved into place.
struct TemporaryName {
    // Stays empty until replaceFile has created the file itself, so the destructor cannot delete a
    // file that somebody else put under that name.
    std::string path;
    bool keep = false;
    ~TemporaryName() {
        if (!keep && !path.empty()) {
            // DeleteFileA refuses a read-only file, and replaceFile may already have set that bit
            // from mode.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
};

}  // namespace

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

// release() sets fd_ to -1 before the result is known, so a failed close is not repeated and a
// second call returns 0.
int UniqueFd::close() {
    if (fd_ < 0) return 0;
    return ::_close(release()) == 0 ? 0 : errno;
}

FileContents readWholeFile(const std::string& name) {
    FileContents result;
    result.path = name;
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &facts)) {
        const DWORD error = GetLastError();
        result.error = static_cast<int>(error);
        result.status = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                            ? FileContents::Status::NotFound
                            : FileContents::Status::Failed;
        return result;
    }
    // Checked before the open: CreateFileA without FILE_FLAG_BACKUP_SEMANTICS cannot open a
    // directory, which would then look like an ordinary failure.
    if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.status = FileContents::Status::NotAFile;
        return result;
    }
    Handle file(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) {
        result.error = static_cast<int>(GetLastError());
        return result;
    }
    result.mode = static_cast<mode_t>(facts.dwFileAttributes & kKeptAttributes);
    std::uint8_t buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) {
            result.error = static_cast<int>(GetLastError());
            result.bytes.clear();
            return result;
        }
        // A successful read of zero bytes is the end of the file, so an empty file ends as Ok with
        // no bytes.
        if (n == 0) break;
        result.bytes.insert(result.bytes.end(), buffer, buffer + n);
    }
    result.status = FileContents::Status::Ok;
    return result;
}

std::string replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                        const std::function<void()>& halfway) {
    // The separator stays with the folder, so "C:\d\a.exe" splits into "C:\d\" and "a.exe", and
    // "C:a.exe" into "C:" and "a.exe". Keeping the temporary in the target's folder makes the
    // final move a rename, not a copy between volumes.
    const std::size_t slash = path.find_last_of("\\/:");
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    // The first name of the sequence that is free and can be made new.
    TemporaryName temporary;
    // Declared after temporary and so destroyed before it: on an early return the handle, which
    // shares nothing, is closed first, and only then can the file be deleted.
    Handle out(INVALID_HANDLE_VALUE);
    for (int number = -1; number < kTemporaryNumbers && !out.isOpen(); ++number) {
        const std::string name = folder + temporaryName(base, number);
        if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // CREATE_NEW settles the race that the attribute check leaves open: if another process
        // takes the name in between, this fails and the loop tries the next number.
        out.reset(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (out.isOpen()) {
            temporary.path = name;
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return failure(("cannot create the temporary file " + temporaryName(base, number)).c_str(), error);
    }
    if (!out.isOpen()) return kNoTemporaryName;

    const auto writeAll = [&](std::size_t from, std::size_t to) {
        while (from < to) {
            DWORD n = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(to - from, 1u << 20));
            if (!WriteFile(out.get(), bytes.data() + from, chunk, &n, nullptr)) return false;
            from += n;
        }
        return true;
    };
    // Rounds down: 5 bytes are written as 2 and 3, a single byte as 0 and 1.
    const std::size_t half = bytes.size() / 2;
    if (!writeAll(0, half)) return failure("cannot write", GetLastError());
    if (halfway) halfway();
    if (!writeAll(half, bytes.size())) return failure("cannot write", GetLastError());
    // Contents go to disk before the rename, so that the final name does not come to stand for
    // data still in the cache.
    if (!FlushFileBuffers(out.get())) return failure("cannot write", GetLastError());
    // The handle was opened without sharing, so the move would fail while it is open.
    if (!out.close()) return failure("cannot write", GetLastError());
    if (!SetFileAttributesA(temporary.path.c_str(), mode != 0 ? mode : FILE_ATTRIBUTE_NORMAL))
        return failure("cannot set attributes", GetLastError());
    // A read-only file cannot be replaced; it becomes read-only again with
    // the new contents, or stays as it was when the move fails.
    const DWORD old = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing target would
    // pass for a read-only one.
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY);
    if (readOnly) SetFileAttributesA(path.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    if (!MoveFileExA(temporary.path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Saved first, because restoring the attributes may overwrite the last error.
        const DWORD error = GetLastError();
        if (readOnly) SetFileAttributesA(path.c_str(), old);
        return failure("cannot replace", error);
    }
    temporary.keep = true;
    return {};
}

}  // namespace fakeupx
