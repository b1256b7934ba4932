#pragma once
// Runs one console program as a hidden child whose standard output and
// standard error share one pipe, and hands its output to the owner chunk by
// chunk, through ReadProcess, while the child runs. The whole run happens on
// the caller's thread: between polls of the pipe the window's event pump
// keeps the window alive, so any handler may run nested inside a run.
// Several objects can run at once on one thread: Launch each, then
// PassOver them all until each is Over, then Finish it. Only the start of
// a child may be left to a launcher's thread (capture/child_launcher.h);
// its output and end are still served on the caller's.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/process.h"
#include "platform/pipe.h"

namespace morvel {

inline constexpr std::int32_t kErrProcessRunning = objectError(400);   // 0x80040190
inline constexpr std::int32_t kErrCreatePipe = objectError(401);       // 0x80040191
inline constexpr std::int32_t kErrLaunchProcess = objectError(402);    // 0x80040192

class ChildLauncher;

class clsConsoleCapture : public std::enable_shared_from_this<clsConsoleCapture> {
public:
    // Shared ownership keeps an object alive while RunProcess is in
    // progress, even if its owner drops it from a handler meanwhile.
    static std::shared_ptr<clsConsoleCapture> create();

    // The listener of ReadProcess: raised once per chunk of output (at most
    // 4096 bytes as read, decoded), synchronously; the loop goes on when it
    // returns. Whatever it leaves in the text is discarded. Without a
    // listener a chunk goes nowhere.
    using ReadProcessHandler = std::function<void(std::u16string& readData)>;
    void setReadProcessHandler(ReadProcessHandler handler) { readProcess_ = std::move(handler); }

    // The command line of the run in progress; empty outside a run.
    const std::u16string& CommandLine() const { return mCommandLine; }
    // The running child's process id, from its launch to the run's end; 0
    // otherwise.
    std::int32_t ProcessID() const { return mProcessID; }
    // Why the most recent run could not start its program, as the system
    // gives it; empty when it started, and before the first run. The error
    // 0x80040192 keeps its fixed text: this is what its owner shows the user.
    const std::optional<platform::LaunchFailure>& LastLaunchFailure() const { return mLaunchFailure; }
    // Why the most recent run could not make its pipe, as the system gives
    // it; empty otherwise. The error 0x80040191 keeps its fixed text.
    const std::optional<platform::PipeFailure>& LastPipeFailure() const { return mPipeFailure; }

    // Runs cmdLine (program, then arguments) in startDir (the program's
    // current folder when empty) and returns once the run is over: the
    // child's exit code, or 259 when the run ended while the child still
    // runs. Throws morvel::Error 0x80040190 (a run already in progress on
    // this object), 0x80040191 (no pipe) or 0x80040192 (cannot launch).
    std::int32_t RunProcess(const std::u16string& cmdLine, const std::u16string& startDir);

    // RunProcess in steps, for runs side by side on one thread. Launch
    // starts the child (the errors of RunProcess); PassOver serves every
    // launched run given, reading what their pipes hold and then running
    // the window's events once, in one wait on all of them when none had
    // output (without mayWait, at once: the caller has work of its own);
    // a run is Over once its child has ended and its output is read;
    // Finish then closes its handles and gives its result as RunProcess
    // does. A run launched and never finished is finished by the object's
    // end.
    //
    // Given a launcher, Launch makes the pipe (0x80040191 as ever) and
    // leaves the child's start to the launcher's thread: the run is
    // Launching until PassOver sees the child started, with its process id
    // from then on. A child that could not start leaves the run Over at
    // once, and Finish throws 0x80040192, as Launch does without a
    // launcher.
    // prepare, given with a launcher, runs on its thread right before the
    // child starts (ChildLauncher::Launch::prepare).
    void Launch(const std::u16string& cmdLine, const std::u16string& startDir,
                std::shared_ptr<ChildLauncher> launcher = nullptr, std::function<void()> prepare = {});
    static void PassOver(std::span<clsConsoleCapture* const> runs, bool mayWait = true);
    bool Launching() const;
    bool Over() const { return mStop; }
    std::int32_t Finish();

    // Ends the run in progress after its current pass. Never touches the
    // child. No effect outside a run.
    void Cancel() { mStop = true; }

    // How long a child asked to end (SIGTERM) may take before it is killed.
    static constexpr std::chrono::milliseconds kTerminateGrace{2000};

    // Ends the child of the run in progress at once, with everything it
    // started (platform::ChildProcess::terminate: POSIX SIGTERM, SIGKILL
    // after kTerminateGrace; Windows TerminateProcess on its job), and
    // returns once it has ended and is reaped, without pumping events. The
    // run then delivers what the child wrote before it ended, and
    // RunProcess returns normally with the child's status (143, or on
    // POSIX 137 when it had to be killed). Should the child not end, the
    // run ends after its current pass all the same (result 259). true when
    // the child has ended; false outside a run.
    bool Terminate();
    // Terminate for several runs at once within one grace: each child is
    // asked to end before any is waited for. Gives, run by run, what
    // Terminate gives.
    static std::vector<bool> TerminateAll(std::span<clsConsoleCapture* const> runs);

    // For tests: the read of the pipe that runs use (platform::readPipe
    // when empty), so that a test can make a read fail where a real pipe
    // never fails on demand.
    using PipeReader = std::function<bool(const platform::PipeEnd&, char*, std::uint32_t, std::uint32_t&)>;
    void setPipeReaderForTesting(PipeReader reader) { readPipe_ = std::move(reader); }

    clsConsoleCapture(const clsConsoleCapture&) = delete;
    clsConsoleCapture& operator=(const clsConsoleCapture&) = delete;
    ~clsConsoleCapture();

private:
    clsConsoleCapture() = default;
    void raiseReadProcess(std::u16string chunk);
    // The handles and read state of the run in progress.
    struct Run;
    // One pass's reads of what the pipe holds; true when it read any.
    bool readPass(std::chrono::steady_clock::time_point passStart);
    // What the wait of a pass told: the child's end, the end of the run.
    void afterWait();
    // Closes the run's handles without delivering anything more.
    void dropRun();
    // Takes over the child of a launch on the launcher's thread once it is
    // done (waiting for it when told to); true once the run has no launch
    // pending.
    bool settleLaunch(bool wait);

    // Fields the capture's design names (mStop, mRunning, mCommandLine,
    // mProcessID) keep those names; the others end in an underscore.
    bool mStop = false;
    bool mRunning = false;
    std::u16string mCommandLine;
    std::int32_t mProcessID = 0;
    std::optional<platform::LaunchFailure> mLaunchFailure;
    std::optional<platform::PipeFailure> mPipeFailure;
    ReadProcessHandler readProcess_;
    PipeReader readPipe_;
    // Of the run in progress; null outside a run.
    std::unique_ptr<Run> run_;
};

}  // namespace morvel
