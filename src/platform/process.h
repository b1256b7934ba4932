#pragma once
// Child processes for the console capture.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/native_waitable.h"
#include "platform/pipe.h"

namespace morvel::platform {

// Status of a child that has not ended yet (Windows' STILL_ACTIVE).
inline constexpr std::uint32_t kStillActive = 259;

// Why a child could not be started.
struct LaunchFailure {
    int systemCode = 0;          // errno on POSIX, GetLastError() on Windows
    std::u16string description;  // the system's text for it
};

// The status of a child that terminate() ended: on POSIX that of SIGTERM
// (128 + 15), which Windows is given as well; a POSIX child that had to be
// killed after the grace gives 128 + 9.
inline constexpr std::uint32_t kTerminatedStatus = 128 + 15;

// A started child, owned: its handles are released exactly once, by close()
// or on destruction. Move-only.
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();
    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;

    // Starts commandLine (ANSI bytes: the program, then its arguments; on
    // POSIX split by the Windows command-line rules) with standard output
    // and standard error on output, no standard input, no window, the
    // program's environment, and startDir (ANSI bytes) as its working folder
    // unless it is empty. The program is exactly the file the command line
    // names, a relative name taken from the program's current folder: no
    // search path is consulted, so the file a caller checked is the file
    // that runs. The child gets no other handle or descriptor of the
    // program. It leads a group of its own (POSIX: a process group; Windows:
    // a job, where the system allows one), which everything it starts joins,
    // so terminate() can end them all. Returns, synchronously, why the
    // program could not be started (missing, not executable, a directory, a
    // bad start folder), or nothing once it runs.
    std::optional<LaunchFailure> launch(const std::string& commandLine, const std::string& startDir,
                                        const PipeEnd& output);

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

    // Ends the child and everything of its group at once, and reaps it.
    // POSIX: SIGTERM to the group; once the child has ended, or grace has
    // passed, SIGKILL to whatever is left of it. Windows: the job (the child
    // alone where it has none) is terminated with kTerminatedStatus; there
    // is no grace. Waits, without pumping events, until the child has ended, at
    // most grace and a second more. true once it has ended; false when no
    // child is held or it could not be ended in that time.
    bool terminate(std::chrono::milliseconds grace);
    // terminate() in two steps, so that many children are ended within one
    // grace: askToEnd() to each (POSIX SIGTERM to the group; Windows the
    // job terminated), then awaitEnd() on each with the same end of the
    // grace, which kills what is left (POSIX) and waits at most a second
    // more. awaitEnd() returns what terminate() returns.
    void askToEnd();
    bool awaitEnd(std::chrono::steady_clock::time_point graceOver);

    // Releases the process handle, then the thread handle. Never stops the
    // child: one that still runs goes on, and is reaped by the platform when
    // it ends, without anybody waiting for it.
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace morvel::platform
