// Windows profile writes: the system's own WritePrivateProfileStringA makes
// every change, on one copy beside the file that then replaces it once, so
// that the file is replaced whole or not at all: the system itself
// rewrites the file in place, and a crash in mid-write would leave a part
// of it, or some values set and others not.
//
// The system's writer takes a UTF-8 byte-order mark for a part of the
// first line, and it would pass every value through the ANSI code page, so
// a copy that begins with the mark is changed by the rules the reader
// follows for such a file (profile_text.h), with values in UTF-8.
//
// The copy, <name>.tmp-XXXXXX, stays open from its creation until just
// before the move, shared for reading and writing (the system's own
// functions open it) but not for deleting. So a copy that a writer ended in
// mid-write left behind is the only kind another writer can delete, which
// every write does first.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "platform/profile_text.h"
#include "platform/profile_utf8_windows.h"
#include "platform/unique_handle_windows.h"
#include "platform/windows_error_text.h"

namespace morvel::platform {
namespace {

constexpr char kTempMark[] = ".tmp-";
constexpr std::size_t kTempRandomLength = 6;
constexpr DWORD kDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED, missing from mingw's headers

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A value the reader would change on its way back (blanks at its ends, or a
// pair of matching quotes around it) goes in one more pair of double quotes,
// which the system's reader drops.
std::string asWritten(std::string_view value) {
    const bool blankEnds = !value.empty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (blankEnds || quoted) return "\"" + std::string(value) + "\"";
    return std::string(value);
}

ProfileWriteResult failure(DWORD code) { return {false, systemMessage(code)}; }

ProfileWriteResult lastFailure() { return failure(GetLastError()); }

// The whole file, or nullopt with the system's error set.
std::optional<std::string> readWhole(const std::string& path) {
    UniqueHandle h(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.isOpen()) return std::nullopt;
    std::string text;
    char buffer[8192];
    DWORD n = 0;
    while (ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) {
        if (n == 0) return text;
        text.append(buffer, n);
    }
    h.closeKeepingLastError();
    return std::nullopt;
}

// Replaces the content of an existing file; false with the system's error set.
bool writeWhole(const std::string& path, std::string_view bytes) {
    UniqueHandle h(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.isOpen()) return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        DWORD n = 0;
        ok = WriteFile(h.get(), bytes.data(), static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20)), &n,
                       nullptr) != 0;
        bytes.remove_prefix(n);
    }
    h.closeKeepingLastError();
    return ok;
}

// A path without a folder would be looked for in the Windows folder.
std::string pathForSystem(const std::string& path) {
    if (path.find_first_of("\\/:") == std::string::npos) return ".\\" + path;
    return path;
}

void splitFolder(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of("\\/:");
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
}

// Deletes the copies that ended writers left beside the file; a copy that
// a running writer holds refuses to go.
void removeLeftovers(const std::string& folder, const std::string& name) {
    const std::string prefix = name + kTempMark;
    WIN32_FIND_DATAA found{};
    UniqueFindHandle find(FindFirstFileA((folder + prefix + "*").c_str(), &found));
    if (!find.isOpen()) return;
    std::vector<std::string> leftovers;
    do {
        const std::string entry = found.cFileName;
        if (entry.size() == prefix.size() + kTempRandomLength && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            leftovers.push_back(entry);
    } while (FindNextFileA(find.get(), &found));
    find.reset();
    for (const std::string& entry : leftovers) DeleteFileA((folder + entry).c_str());
}

// The copy beside the file, held open for reading only, which lets the
// system's functions in and keeps other writers from deleting it; deleted on
// destruction unless it has replaced the file.
class Copy {
public:
    Copy(const std::string& folder, const std::string& name) {
        static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = folder + name + kTempMark;
            for (std::size_t i = 0; i < kTempRandomLength; ++i) candidate += kChars[pick(random)];
            hold_.reset(CreateFileA(candidate.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (hold_.isOpen()) {
                path_ = std::move(candidate);
                return;
            }
            error_ = GetLastError();
            if (error_ != ERROR_FILE_EXISTS) return;
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy() {
        hold_.reset();
        if (!path_.empty() && !moved_) DeleteFileA(path_.c_str());
    }
    bool isOpen() const { return hold_.isOpen(); }
    DWORD error() const { return error_; }  // why it could not be made
    const std::string& path() const { return path_; }

    // Flushed before the move, so that after a crash the file is the old
    // one or the whole new one.
    bool flush() const {
        UniqueHandle h(CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.isOpen()) return false;
        const bool ok = FlushFileBuffers(h.get()) != 0;
        h.closeKeepingLastError();
        return ok;
    }

    // The move needs the copy let go. Another writer that clears leftovers
    // in that moment makes the move fail, which leaves the file as it was.
    bool replace(const std::string& target) {
        hold_.reset();
        moved_ = MoveFileExA(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        return moved_;
    }

private:
    UniqueHandle hold_;
    DWORD error_ = ERROR_SUCCESS;
    std::string path_;
    bool moved_ = false;
};

// The values as bytes, for a file with the mark (UTF-8) or one without.
using Encoding = std::function<std::vector<ProfileValue>(bool marked)>;

std::optional<ProfileWriteResult> unfit(const std::vector<ProfileValue>& values) {
    for (const ProfileValue& v : values) {
        if (!profile_text::canStore(v.section, v.key, v.value)) {
            return ProfileWriteResult{false, "A name or value holds a line break or cannot be stored"};
        }
    }
    return std::nullopt;
}

ProfileWriteResult writeEncoded(const Encoding& encode, const std::string& path) {
    // Names and values break the file's lines in either encoding alike;
    // they are looked at before anything is touched.
    if (const std::optional<ProfileWriteResult> refused = unfit(encode(false))) return *refused;
    if (path.empty() || path.find('\0') != std::string::npos) return failure(ERROR_INVALID_NAME);
    const std::string file = pathForSystem(path);
    std::string folder, name;
    splitFolder(file, folder, name);
    if (name.empty()) return failure(ERROR_INVALID_NAME);

    const DWORD attributes = GetFileAttributesA(file.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return lastFailure();
    // A file the user made read-only stays as it is, although the move
    // would replace it; writing to it would be refused so.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return failure(ERROR_ACCESS_DENIED);
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // Wine has no text for this code; Windows' own words stand in.
        const std::string known = systemMessage(kDirectoryNotSupported);
        return {false, known.starts_with("error ") ? "An operation is not supported on a directory." : known};
    }

    removeLeftovers(folder, name);
    Copy copy(folder, name);
    if (!copy.isOpen()) return failure(copy.error());
    std::string text;
    if (exists) {
        if (!CopyFileA(file.c_str(), copy.path().c_str(), FALSE)) return lastFailure();
        std::optional<std::string> copied = readWhole(copy.path());
        if (!copied) return lastFailure();
        text = std::move(*copied);
    }
    // The encoding is the one of the copy that replaces the file.
    const bool marked = text.starts_with(profile_text::kUtf8Mark);
    const std::vector<ProfileValue> values = encode(marked);
    if (const std::optional<ProfileWriteResult> refused = unfit(values)) return *refused;
    if (marked) {
        for (const ProfileValue& v : values) text = profile_text::withValue(text, v.section, v.key, v.value);
        if (!writeWhole(copy.path(), text)) return lastFailure();
    } else {
        for (const ProfileValue& v : values) {
            const std::string written = asWritten(v.value);
            if (!WritePrivateProfileStringA(v.section.c_str(), v.key.c_str(), written.c_str(), copy.path().c_str()))
                return lastFailure();
        }
        // The system may keep the changes in its cache of profile files;
        // this writes them out.
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy.path().c_str());
    }
    if (!copy.flush() || !copy.replace(file)) return lastFailure();
    return {};
}

}  // namespace

ProfileWriteResult writeProfileStrings(const std::vector<ProfileValue>& values, const std::string& path) {
    return writeEncoded([&](bool) { return values; }, path);
}

ProfileWriteResult writeProfileTexts(const std::vector<ProfileText>& values, const std::u16string& path) {
    return writeEncoded(
        [&](bool marked) {
            std::vector<ProfileValue> bytes;
            bytes.reserve(values.size());
            const auto encode = [marked](std::u16string_view text) {
                return marked ? profile_utf8::encode(text) : toAnsi(text);
            };
            for (const ProfileText& v : values) bytes.push_back({encode(v.section), encode(v.key), encode(v.value)});
            return bytes;
        },
        toAnsi(path));
}

}  // namespace morvel::platform
