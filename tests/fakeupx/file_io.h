#pragma once
// Whole-file reading and crash-safe replacing.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fakeupx {

// Owns one descriptor and closes it exactly once.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd();
    int get() const { return fd_; }
    int release();
    // Closes now and reports the close's own failure (errno), 0 on success.
    int close();

private:
    int fd_;
};

struct FileContents {
    enum class Status { Ok, NotFound, NotAFile, Failed };
    Status status = Status::Failed;
    std::vector<std::uint8_t> bytes;
    mode_t mode = 0;   // permission bits of the file (Windows: its attribute bits)
    std::string path;  // where the data really lives (links followed)
    int error = 0;     // errno when Failed
};

FileContents readWholeFile(const std::string& name);

// Writes bytes to a new temporary file beside path, as the real packer does
// (see temporaryName), gives it the permission bits mode and renames it over
// path, so path always holds either the old or the new contents in full.
// Names that are taken already are left alone; with all of them taken, the
// file is not replaced ("could not create a temporary file name"). halfway,
// when set, runs when half of the bytes are written. Returns an empty
// string, or the reason it failed (path is then untouched and the
// temporary gone); a process killed in the middle leaves the temporary.
std::string replaceFile(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                        const std::function<void()>& halfway = {});

// The temporaries for a file name, in the order they are tried: number -1
// gives the name with its last extension replaced by ".upx" ("a.exe" ->
// "a.upx", "ls" -> "ls.upx", ".profile" -> ".upx"), 0 to 999 give STEM.000
// to STEM.999. STEM is cut where the whole would pass the system's name
// limit.
std::string temporaryName(const std::string& base, int number);

// The numbers temporaryName takes: -1, then 0 up to this, less one.
inline constexpr int kTemporaryNumbers = 1000;
inline constexpr char kNoTemporaryName[] = "could not create a temporary file name";

}  // namespace fakeupx
