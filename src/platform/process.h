#pragma once
// Child processes for the console capture.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/native_waitable.h"
#include "platform/pipe.h"

namespace morvel::platform {

// Status of a child that has not ended yet (Windows' STILL_ACTIVE).
inline constexpr std::uint32_t kStillActive = 259;

// A started child, owned: its handles are released exactly once, by close()
// or on destruction. Move-only.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;

    // Starts commandLine (ANSI bytes: the program, then its arguments; on
    // POSIX split by the Windows command-line rules, a program name without
    // "/" looked up in PATH) with standard output and standard error on
    // output, no standard input, no window, the program's environment, and
    // startDir (ANSI bytes) as its working folder unless it is empty. The
    // child gets no other handle or descriptor of the program. Returns false,
    // synchronously, when the program cannot be started (missing, not
    // executable, a directory, a bad start folder).
    bool launch(const std::string& commandLine, const std::string& startDir, const PipeEnd& output);

    bool isOpen() const;
    std::int32_t id() const;  // 0 when no child is held

    // True once the child has ended.
    bool hasEnded();
    // kStillActive while the child runs; its exit code once it has ended; on
    // POSIX 128 + the signal number when a signal ended it.
    std::uint32_t exitCode();

    // Ready (readable / signalled) once the child has ended; for the pump's
    // wait.
    NativeWaitable endedWaitable() const;

    // Releases the process handle, then the thread handle. Never stops the
    // child: one that still runs goes on, and is reaped by the platform when
    // it ends, without anybody waiting for it.
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace morvel::platform
