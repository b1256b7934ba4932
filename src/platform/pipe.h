#pragma once
// Anonymous byte pipes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_waitable.h"

namespace morvel::platform {

// One end of a pipe, owned: closed exactly once, by close() or on
// destruction. Move-only.
class PipeEnd {
public:
    PipeEnd() = default;
    explicit PipeEnd(NativeWaitable handle) : handle_(handle) {}
    // A read end, listed among openReadEnds() until it is closed.
    static PipeEnd readEnd(NativeWaitable handle);
    PipeEnd(PipeEnd&& other) noexcept : handle_(other.release()) {}
    PipeEnd& operator=(PipeEnd&& other) noexcept;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    ~PipeEnd() { close(); }

    bool isOpen() const { return handle_ != kNone; }
    NativeWaitable native() const { return handle_; }
    void close();
    NativeWaitable release() {
        NativeWaitable h = handle_;
        handle_ = kNone;
        return h;
    }

    static constexpr NativeWaitable kNone = -1;

private:
    // The platform's own close of a descriptor or handle.
    static void closeNative(NativeWaitable handle);

    NativeWaitable handle_ = kNone;
};

// Why a pipe could not be made.
struct PipeFailure {
    int systemCode = 0;          // errno on POSIX, GetLastError() on Windows
    std::u16string description;  // the system's text for it
};

// Creates a pipe. Neither end is inherited by child processes, except as
// the standard streams that a launch hands to its child. Returns why the
// system made none (both ends are then left as they were), or nothing once
// both ends are set.
[[nodiscard]] std::optional<PipeFailure> createPipe(PipeEnd& readEnd, PipeEnd& writeEnd);

// How many bytes can be read at once without waiting. Fails (false) once
// every write end is closed and nothing is left to read.
bool peekPipe(const PipeEnd& readEnd, std::uint32_t& available);

// Reads up to size bytes into buffer; does not wait when size bytes were
// just reported available. false on failure.
bool readPipe(const PipeEnd& readEnd, char* buffer, std::uint32_t size, std::uint32_t& bytesRead);

// The read ends made by createPipe that are still open, so the program's
// end can keep the pipes of runs in progress drained.
std::vector<NativeWaitable> openReadEnds();

}  // namespace morvel::platform
