#include "capture/clsConsoleCapture.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "common/scope_exit.h"
#include "platform/codepage.h"
#include "platform/event_pump.h"
#include "platform/pipe.h"
#include "platform/process.h"

namespace morvel {
namespace {

constexpr std::uint32_t kBufferSize = 4096;
// What one pass reads at most: what the pipe holds is read out, chunk after
// chunk, before the window's events run or the loop waits again, since each
// pass of the events costs (under Wine on loaded cores, milliseconds); yet
// the events still run after this many chunks, or once the pass has taken
// this long (its listeners, mostly).
constexpr int kReadsPerPass = 64;
constexpr std::chrono::milliseconds kPassReadTime{20};
// The longest the loop waits for news when the pipe is empty, where the
// wait cannot wake for output or for the child's end by itself; it wakes at
// once for a window event, and for whatever it can wait on.
constexpr int kIdleWaitMs = 10;
// The same wait right after a pass that read: a flood that outruns the
// pipe leaves it empty now and then, between the writer's writes, and is
// not kept waiting the whole kIdleWaitMs each time.
constexpr int kFloodWaitMs = 1;
const std::u16string kSource = u"ConsoleCapture";

}  // namespace

std::shared_ptr<clsConsoleCapture> clsConsoleCapture::create() {
    return std::shared_ptr<clsConsoleCapture>(new clsConsoleCapture());
}

void clsConsoleCapture::raiseReadProcess(std::u16string chunk) {
    // Copy the listener: the handler may replace it while it runs.
    ReadProcessHandler listener = readProcess_;
    if (listener) listener(chunk);
}

std::int32_t clsConsoleCapture::RunProcess(const std::u16string& cmdLine, const std::u16string& startDir) {
    if (mRunning) throw Error(kErrProcessRunning, kSource, u"A process is already running");
    std::shared_ptr<clsConsoleCapture> keepAlive = shared_from_this();
    mRunning = true;
    // Resets the run state on every way out. Declared before the handles so
    // that they are closed (read end, write end, process, thread) before the
    // fields are reset.
    const ScopeExit resetRun([this] {
        child_ = nullptr;
        writePipe_ = nullptr;
        mProcessID = 0;
        mCommandLine.clear();
        mRunning = false;
    });

    mCommandLine = cmdLine;
    mLaunchFailure.reset();
    platform::PipeEnd readPipe, writePipe;
    mPipeFailure = platform::createPipe(readPipe, writePipe);
    if (mPipeFailure) throw Error(kErrCreatePipe, kSource, u"An error occured while creating the pipe");

    platform::ChildProcess child;
    const ScopeExit closeInOrder([&] {
        platform::endWaits();
        readPipe.close();
        writePipe.close();
        child.close();
    });

    const std::string dir = startDir.empty() ? std::string() : platform::toAnsi(startDir);
    mLaunchFailure = child.launch(platform::toAnsi(mCommandLine), dir, writePipe);
    if (mLaunchFailure) throw Error(kErrLaunchProcess, kSource, u"An error occured while launching the process");
    mProcessID = child.id();
    child_ = &child;
    writePipe_ = &writePipe;
    const PipeReader reader = readPipe_ ? readPipe_ : PipeReader(platform::readPipe);

    std::array<char, kBufferSize> buffer{};
    platform::AnsiStreamDecoder decoder;
    const std::array<platform::NativeWaitable, 2> wakeups{readPipe.native(), child.endedWaitable()};
    // Where the pipe's output and the child's end both wake the wait, it
    // needs no time limit: the loop sleeps until there is something to do.
    const int idleWait = platform::kWaitWakesForPipeOutput && child.endedWaitable() != platform::kNoWaitable
                             ? platform::kWaitWithoutBound
                             : kIdleWaitMs;
    mStop = false;
    // Bytes left to deliver once the child is seen ended: what it wrote
    // before it ended is read out, and no more, since a grandchild may keep
    // the pipe open and writing.
    bool ended = false;
    std::uint32_t drainLeft = 0;
    // Every write end is closed: the output is complete, but the child may
    // still be on its way out. The run waits for its end, so that the
    // result is its exit code and the next run never overlaps it.
    bool broken = false;
    bool readBefore = false;

    // One pass of the window's events per pass of the loop: after the
    // pass's reads without waiting, so that a flood of output leaves the
    // window responsive; else in the wait for what comes next.
    while (!mStop) {
        bool read = false;
        // What a look at the pipe reports is there to be read without
        // waiting: the pipe is looked at again only once that is read, one
        // call to the system fewer per chunk.
        std::uint32_t available = 0;
        const auto passStart = std::chrono::steady_clock::now();
        // A handler that cancels the run ends the pass's reads as well.
        for (int reads = 0; reads < kReadsPerPass && !mStop; ++reads) {
            if (available == 0 && !broken && !platform::peekPipe(readPipe, available)) broken = true;
            std::uint32_t n = std::min(available, kBufferSize);
            if (ended) n = std::min(n, drainLeft);
            if (n == 0) break;
            std::uint32_t got = 0;
            if (!reader(readPipe, buffer.data(), n, got)) {
                broken = true;
                break;
            }
            read = true;
            available -= std::min(available, got);
            // The capture's own copy of the write end stays open until the
            // first read: until then the pipe cannot break, so a child that
            // is slow to write is waited for by its end alone. From here on
            // only the child's copies hold the pipe open, and its breaking
            // says that every writer is gone.
            if (writePipe.isOpen()) writePipe.close();
            if (ended) drainLeft -= std::min(drainLeft, got);
            // Empty only when the bytes just read begin a character that the
            // next read completes.
            std::u16string chunk = decoder.decode(std::string_view(buffer.data(), got));
            if (!chunk.empty()) raiseReadProcess(std::move(chunk));
            // The one buffer serves the whole run: cleared after every read,
            // what a read leaves untouched holds zeros, never the bytes of an
            // earlier chunk.
            std::memset(buffer.data(), 0, buffer.size());
            if (std::chrono::steady_clock::now() - passStart >= kPassReadTime) break;
        }
        if (read) {
            platform::pumpEvents();
        } else {
            const int wait = readBefore && idleWait != platform::kWaitWithoutBound ? kFloodWaitMs : idleWait;
            platform::pumpEventsOrWait(std::span(wakeups).subspan(broken ? 1 : 0), wait);
        }
        readBefore = read;
        if (!ended && child.hasEnded()) {
            ended = true;
            std::uint32_t left = 0;
            drainLeft = !broken && platform::peekPipe(readPipe, left) ? left : 0;
        }
        // A broken pipe has nothing more to give, however much it held.
        if (ended && (drainLeft == 0 || broken)) mStop = true;
    }
    // A character cut by the last read is delivered as it stands.
    if (decoder.hasPending()) raiseReadProcess(decoder.finish());

    return static_cast<std::int32_t>(child.exitCode());
}

bool clsConsoleCapture::Terminate() {
    if (!mRunning || child_ == nullptr) return false;
    // Once every process of the run has gone, nothing but this copy would
    // hold the pipe open; without it the pipe shows at once that no writer
    // is left.
    if (writePipe_ != nullptr) writePipe_->close();
    const bool ended = child_->terminate(kTerminateGrace);
    if (!ended) mStop = true;
    return ended;
}

}  // namespace morvel
