// Windows profile writes: the system's own WritePrivateProfileStringA makes
// the change, on a copy beside the file that then replaces it, so that the
// file is replaced whole or not at all: the system itself rewrites the file
// in place, and a crash in mid-write would leave a part of it.
//
// The copy, <name>.tmp-XXXXXX, stays open from its creation until just
// before the move, shared for reading and writing (the system's own
// functions open it) but not for deleting. So a copy that a writer ended in
// mid-write left behind is the only kind another writer can delete, which
// every write does first.
#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "platform/profile_text.h"

namespace morvel::platform {
namespace {

constexpr char kTempMark[] = ".tmp-";
constexpr std::size_t kTempRandomLength = 6;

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
    const HANDLE find = FindFirstFileA((folder + prefix + "*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> leftovers;
    do {
        const std::string entry = found.cFileName;
        if (entry.size() == prefix.size() + kTempRandomLength && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            leftovers.push_back(entry);
    } while (FindNextFileA(find, &found));
    FindClose(find);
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
            hold_ = CreateFileA(candidate.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (hold_ != INVALID_HANDLE_VALUE) {
                path_ = std::move(candidate);
                return;
            }
            if (GetLastError() != ERROR_FILE_EXISTS) return;
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    ~Copy() {
        release();
        if (!path_.empty() && !moved_) DeleteFileA(path_.c_str());
    }
    bool isOpen() const { return hold_ != INVALID_HANDLE_VALUE; }
    const std::string& path() const { return path_; }

    // Flushed before the move, so that after a crash the file is the old
    // one or the whole new one.
    bool flush() const {
        const HANDLE h = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const bool ok = FlushFileBuffers(h) != 0;
        CloseHandle(h);
        return ok;
    }

    // The move needs the copy let go. Another writer that clears leftovers
    // in that moment makes the move fail, which leaves the file as it was.
    bool replace(const std::string& target) {
        release();
        moved_ = MoveFileExA(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        return moved_;
    }

private:
    void release() {
        if (hold_ != INVALID_HANDLE_VALUE) CloseHandle(hold_);
        hold_ = INVALID_HANDLE_VALUE;
    }

    HANDLE hold_ = INVALID_HANDLE_VALUE;
    std::string path_;
    bool moved_ = false;
};

}  // namespace

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    if (!profile_text::canStore(section, key, value)) return false;
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const std::string file = pathForSystem(path);
    std::string folder, name;
    splitFolder(file, folder, name);
    if (name.empty()) return false;

    const DWORD attributes = GetFileAttributesA(file.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    // A file the user made read-only stays as it is, although the rename
    // would replace it.
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;

    removeLeftovers(folder, name);
    Copy copy(folder, name);
    if (!copy.isOpen()) return false;
    if (exists && !CopyFileA(file.c_str(), copy.path().c_str(), FALSE)) return false;
    const std::string s(section), k(key), v = asWritten(value);
    if (!WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), copy.path().c_str())) return false;
    // The system may keep the change in its cache of profile files; this
    // writes it out.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, copy.path().c_str());
    if (!copy.flush()) return false;
    return copy.replace(file);
}

}  // namespace morvel::platform
