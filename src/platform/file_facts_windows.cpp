#include "platform/file_facts.h"

#include <windows.h>

#include <string>

#include "platform/codepage.h"
#include "platform/unique_handle_windows.h"
#include "platform/windows_error_text.h"

namespace morvel::platform {
namespace {

std::string osPath(std::u16string_view path) {
    std::string bytes = toAnsi(path);
    if (bytes.find('\0') != std::string::npos) bytes.clear();
    return bytes;
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> factsOf(std::u16string_view path) {
    const std::string bytes = osPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (bytes.empty() || !GetFileAttributesExA(bytes.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data;
}

CopyFailure failure(DWORD code, const std::string& what) {
    return {static_cast<int>(code), fromAnsi(what + ": " + systemMessage(code))};
}

CopyFailure failedStep(const std::string& what) { return failure(GetLastError(), what); }

// The copy beside the target; removed on every way out unless it became
// the target.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!kept_) {
            SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only copy would stay
            DeleteFileA(path_.c_str());
        }
    }
    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// The last-write time of the file path leads to, links followed; only
// its facts are read.
std::optional<CopyFailure> readLastWriteTime(const std::string& path, FILETIME& time) {
    const UniqueHandle h(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
    if (!h.isOpen() || !GetFileTime(h.get(), nullptr, nullptr, &time)) {
        return failedStep("Cannot read the facts of " + path);
    }
    return std::nullopt;
}

// Gives the finished copy at path its time and flushes it, and closes it
// again before it is moved.
std::optional<CopyFailure> finishCopy(const std::string& path, const FILETIME& time) {
    // A read-only copy cannot be opened for writing; it was written by the
    // copy all the same, its time can be set, and the move writes through.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool writable = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
    const UniqueHandle h(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES | (writable ? GENERIC_WRITE : 0),
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.isOpen()) return failedStep("Cannot open " + path);
    // After the bytes, so that no write stamps the time anew.
    if (!SetFileTime(h.get(), nullptr, nullptr, &time)) return failedStep("Cannot set the time of " + path);
    // Flushed before the move: after a crash the target is the old file or
    // the whole new one, never a moved but empty copy.
    if (writable && !FlushFileBuffers(h.get())) return failedStep("Cannot write " + path);
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> fileLength(std::u16string_view path) {
    const auto data = factsOf(path);
    if (!data) return std::nullopt;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(data->nFileSizeHigh) << 32) | data->nFileSizeLow);
}

std::optional<std::uint32_t> fileAttributes(std::u16string_view path) {
    const auto data = factsOf(path);
    if (!data) return std::nullopt;
    return static_cast<std::uint32_t>(data->dwFileAttributes);
}

bool isExecutableFile(std::u16string_view path) {
    const auto data = factsOf(path);
    return data && (data->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool isLink(std::u16string_view path) {
    // The attributes of the name itself: GetFileAttributes does not follow
    // a reparse point.
    const auto data = factsOf(path);
    return data && (data->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::optional<FileIdentity> fileIdentity(std::u16string_view path) {
    const std::string bytes = osPath(path);
    if (bytes.empty()) return std::nullopt;
    // No access asked: only the facts are read. Backup semantics open a
    // folder too.
    const UniqueHandle h(CreateFileA(bytes.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.isOpen()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<CopyFailure> copyFile(std::u16string_view from, std::u16string_view to, ExistingTarget existing) {
    const bool replace = existing == ExistingTarget::Replace;
    const std::string source = osPath(from);
    const std::string target = osPath(to);
    if (source.empty()) return failure(ERROR_INVALID_NAME, "Cannot copy from an empty or invalid file name");
    if (target.empty()) return failure(ERROR_INVALID_NAME, "Cannot copy to an empty or invalid file name");

    const DWORD attributes = GetFileAttributesA(source.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failedStep("Cannot open " + source);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failure(ERROR_DIRECTORY, "Cannot copy " + source);

    const std::size_t slash = target.find_last_of("\\/:");
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return failure(ERROR_DIRECTORY, "Cannot write " + target);
    // The name is cut so that the suffix cannot push it past the name limit.
    TemporaryFile temporary(folder + name.substr(0, 200) + "." + std::to_string(GetCurrentProcessId()) + ".tmp");

    // Read before the copy, so that it is the time of the bytes copied or
    // older, never newer.
    FILETIME time{};
    if (auto failed = readLastWriteTime(source, time)) return failed;
    // CopyFileA keeps the source's attributes, read-only among them.
    if (!CopyFileA(source.c_str(), temporary.path().c_str(), FALSE)) {
        return failedStep("Cannot copy " + source + " to " + temporary.path());
    }
    if (auto failed = finishCopy(temporary.path(), time)) return failed;
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExA(temporary.path().c_str(), target.c_str(), flags)) {
        return failedStep((replace ? "Cannot replace " : "Cannot create ") + target);
    }
    temporary.keep();
    return std::nullopt;
}

namespace {

// An open file to read from start to end.
UniqueHandle openForReading(const std::string& path) {
    return UniqueHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// Reads up to size bytes; false on failure.
bool readFully(HANDLE h, char* data, DWORD size, DWORD& got) {
    got = 0;
    while (got < size) {
        DWORD n = 0;
        if (!ReadFile(h, data + got, size - got, &n, nullptr)) return false;
        if (n == 0) break;
        got += n;
    }
    return true;
}

}  // namespace

ContentsCompared compareContents(std::u16string_view a, std::u16string_view b) {
    const std::string paths[2] = {osPath(a), osPath(b)};
    for (const std::string& p : paths) {
        if (p.empty()) return {false, failure(ERROR_INVALID_NAME, "Cannot compare an empty or invalid file name")};
    }
    std::uint64_t sizes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const DWORD attributes = GetFileAttributesA(paths[i].c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return {false, failedStep("Cannot open " + paths[i])};
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {false, failure(ERROR_DIRECTORY, "Cannot compare " + paths[i])};
    }
    const UniqueHandle first = openForReading(paths[0]);
    if (!first.isOpen()) return {false, failedStep("Cannot open " + paths[0])};
    const UniqueHandle second = openForReading(paths[1]);
    if (!second.isOpen()) return {false, failedStep("Cannot open " + paths[1])};
    const HANDLE handles[2] = {first.get(), second.get()};
    for (int i = 0; i < 2; ++i) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handles[i], &size)) return {false, failedStep("Cannot read the facts of " + paths[i])};
        sizes[i] = static_cast<std::uint64_t>(size.QuadPart);
    }
    if (sizes[0] != sizes[1]) return {false, std::nullopt};
    std::string buffers[2] = {std::string(64 * 1024, '\0'), std::string(64 * 1024, '\0')};
    for (;;) {
        DWORD n[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            if (!readFully(handles[i], buffers[i].data(), static_cast<DWORD>(buffers[i].size()), n[i]))
                return {false, failedStep("Cannot read " + paths[i])};
        }
        if (n[0] != n[1] || buffers[0].compare(0, n[0], buffers[1], 0, n[1]) != 0) return {false, std::nullopt};
        if (n[0] == 0) return {true, std::nullopt};
    }
}

}  // namespace morvel::platform
