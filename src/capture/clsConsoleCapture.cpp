#include "capture/clsConsoleCapture.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "capture/child_launcher.h"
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

// What a launched run holds until Finish: its handles, closed in this
// order (read end, write end, process), and where its reads stand.
struct clsConsoleCapture::Run {
    platform::PipeEnd readPipe, writePipe;
    platform::ChildProcess child;
    PipeReader reader;
    std::array<char, kBufferSize> buffer{};
    platform::AnsiStreamDecoder decoder;
    std::array<platform::NativeWaitable, 2> wakeups{platform::kNoWaitable, platform::kNoWaitable};
    // Where the pipe's output and the child's end both wake the wait, it
    // needs no time limit: the loop sleeps until there is something to do.
    bool waitsWithoutBound = false;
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
    // What the look after the latest wait saw: the pipe may hold output (or
    // its end), the child may have ended. Until a look, both.
    bool pipeMayHold = true;
    bool endMayShow = true;
    // A launch on a launcher's thread, until the run takes over its child;
    // and whether the child could not start.
    std::shared_ptr<ChildLauncher> launcher;
    std::shared_ptr<ChildLauncher::Launch> pending;
    bool launchFailed = false;

    // The child has started: what the waits of its passes wait on.
    void started() {
        wakeups = {readPipe.native(), child.endedWaitable()};
        waitsWithoutBound = platform::kWaitWakesForPipeOutput && child.endedWaitable() != platform::kNoWaitable;
    }
    void close() {
        // The launcher's thread may be using the write end still.
        if (pending) {
            launcher->await(*pending);
            child = std::move(pending->child);
            pending.reset();
        }
        platform::endWaits(wakeups);
        readPipe.close();
        writePipe.close();
        child.close();
    }
    // What the wait of a pass waits on: the pipe while it can still give.
    std::span<const platform::NativeWaitable> waitOn() const { return std::span(wakeups).subspan(broken ? 1 : 0); }
};

clsConsoleCapture::~clsConsoleCapture() { dropRun(); }

void clsConsoleCapture::dropRun() {
    if (!run_) return;
    run_->close();
    run_.reset();
    mProcessID = 0;
    mCommandLine.clear();
    mRunning = false;
}

std::int32_t clsConsoleCapture::RunProcess(const std::u16string& cmdLine, const std::u16string& startDir) {
    std::shared_ptr<clsConsoleCapture> keepAlive = shared_from_this();
    Launch(cmdLine, startDir);
    // A handler's exception leaves with the handles closed; Finish leaves
    // nothing for this to do.
    const ScopeExit drop([this] { dropRun(); });
    clsConsoleCapture* const self = this;
    while (!mStop) PassOver(std::span(&self, 1));
    return Finish();
}

void clsConsoleCapture::Launch(const std::u16string& cmdLine, const std::u16string& startDir,
                               std::shared_ptr<ChildLauncher> launcher, std::function<void()> prepare) {
    if (mRunning) throw Error(kErrProcessRunning, kSource, u"A process is already running");
    mRunning = true;
    auto run = std::make_unique<Run>();
    // Resets the run state on a failed launch, its handles closed first.
    bool launched = false;
    const ScopeExit resetRun([&] {
        if (launched) return;
        run->close();
        mProcessID = 0;
        mCommandLine.clear();
        mRunning = false;
    });

    mCommandLine = cmdLine;
    mLaunchFailure.reset();
    mPipeFailure = platform::createPipe(run->readPipe, run->writePipe);
    if (mPipeFailure) throw Error(kErrCreatePipe, kSource, u"An error occured while creating the pipe");

    const std::string dir = startDir.empty() ? std::string() : platform::toAnsi(startDir);
    run->reader = readPipe_ ? readPipe_ : PipeReader(platform::readPipe);
    if (launcher) {
        auto launch = std::make_shared<ChildLauncher::Launch>();
        launch->commandLine = platform::toAnsi(mCommandLine);
        launch->startDir = dir;
        launch->output = &run->writePipe;
        launch->prepare = std::move(prepare);
        launcher->ask(launch);
        run->launcher = std::move(launcher);
        run->pending = std::move(launch);
    } else {
        mLaunchFailure = run->child.launch(platform::toAnsi(mCommandLine), dir, run->writePipe);
        if (mLaunchFailure) throw Error(kErrLaunchProcess, kSource, u"An error occured while launching the process");
        mProcessID = run->child.id();
        run->started();
    }
    mStop = false;
    run_ = std::move(run);
    launched = true;
}

bool clsConsoleCapture::Launching() const { return run_ && run_->pending; }

bool clsConsoleCapture::settleLaunch(bool wait) {
    Run& r = *run_;
    if (!r.pending) return true;
    if (wait) r.launcher->await(*r.pending);
    else if (!r.pending->done()) return false;
    r.child = std::move(r.pending->child);
    mLaunchFailure = std::move(r.pending->failure);
    r.pending.reset();
    r.launcher.reset();
    if (mLaunchFailure) {
        // Over: Finish gives the failure.
        r.launchFailed = true;
        mStop = true;
        return true;
    }
    mProcessID = r.child.id();
    r.started();
    return true;
}

void clsConsoleCapture::PassOver(std::span<clsConsoleCapture* const> runs, bool mayWait) {
    // One pass of the window's events per pass of the loop: after the
    // pass's reads without waiting, so that a flood of output leaves the
    // window responsive; else in one wait on every run for what comes next.
    // The pass's time is shared: a flooding run that uses it up leaves the
    // others for the next pass, which begins with the next run in turn.
    static std::size_t turn = 0;
    const auto passStart = std::chrono::steady_clock::now();
    bool read = false;
    // A launch found failed is news as well: its run is over, and nothing
    // of it is left to wait for.
    bool launched = false;
    bool bounded = false, readBefore = false;
    std::vector<platform::NativeWaitable> waitOn;
    // A launcher's signal is cleared before any look at its launches, so
    // that one done after the looks wakes the wait.
    for (clsConsoleCapture* c : runs) {
        if (c->run_ && c->run_->pending) c->run_->launcher->clearSignal();
    }
    const std::size_t count = runs.size();
    const std::size_t first = count == 0 ? 0 : turn++ % count;
    for (std::size_t k = 0; k < count; ++k) {
        clsConsoleCapture& c = *runs[(first + k) % count];
        if (!c.run_ || c.mStop) continue;
        const bool wasPending = c.run_->pending != nullptr;
        if (!c.settleLaunch(false)) {
            const platform::NativeWaitable signal = c.run_->launcher->waitable();
            if (signal == platform::kNoWaitable) bounded = true;
            else if (std::find(waitOn.begin(), waitOn.end(), signal) == waitOn.end()) waitOn.push_back(signal);
            continue;
        }
        if (c.mStop) {  // its child could not start
            launched = launched || wasPending;
            continue;
        }
        const bool inTime = std::chrono::steady_clock::now() - passStart < kPassReadTime;
        const bool readNow = (inTime || k == 0) && c.readPass(passStart);
        read = read || readNow;
        Run& r = *c.run_;
        readBefore = readBefore || r.readBefore;
        r.readBefore = readNow;
        bounded = bounded || !r.waitsWithoutBound;
        const auto wakeups = r.waitOn();
        waitOn.insert(waitOn.end(), wakeups.begin(), wakeups.end());
    }
    if (read || launched || !mayWait) {
        platform::pumpEvents();
    } else {
        // Nothing to wait on would be a wait for a window event alone.
        bounded = bounded || waitOn.empty();
        const int wait = !bounded ? platform::kWaitWithoutBound : readBefore ? kFloodWaitMs : kIdleWaitMs;
        platform::pumpEventsOrWait(waitOn, wait);
    }
    // One look at every run's pipe and end tells which have news, in place
    // of three calls to the system for each run at every pass.
    std::vector<platform::NativeWaitable> looked;
    std::vector<Run*> lookedRuns;
    for (clsConsoleCapture* c : runs) {
        if (!c->run_ || c->mStop || c->run_->pending) continue;
        lookedRuns.push_back(c->run_.get());
        looked.insert(looked.end(), c->run_->wakeups.begin(), c->run_->wakeups.end());
    }
    std::vector<bool> ready;
    platform::readyNow(looked, ready);
    for (std::size_t k = 0; k < lookedRuns.size(); ++k) {
        lookedRuns[k]->pipeMayHold = ready[2 * k];
        lookedRuns[k]->endMayShow = ready[2 * k + 1];
    }
    for (clsConsoleCapture* c : runs) {
        if (c->run_ && !c->mStop && c->settleLaunch(false) && !c->mStop) c->afterWait();
    }
}

bool clsConsoleCapture::readPass(std::chrono::steady_clock::time_point passStart) {
    Run& r = *run_;
    bool read = false;
    if (!r.pipeMayHold) return false;
    // What a look at the pipe reports is there to be read without
    // waiting: the pipe is looked at again only once that is read, one
    // call to the system fewer per chunk.
    std::uint32_t available = 0;
    // A handler that cancels the run ends the pass's reads as well.
    for (int reads = 0; reads < kReadsPerPass && !mStop; ++reads) {
        if (available == 0 && !r.broken && !platform::peekPipe(r.readPipe, available)) r.broken = true;
        std::uint32_t n = std::min(available, kBufferSize);
        if (r.ended) n = std::min(n, r.drainLeft);
        if (n == 0) break;
        std::uint32_t got = 0;
        if (!r.reader(r.readPipe, r.buffer.data(), n, got)) {
            r.broken = true;
            break;
        }
        read = true;
        available -= std::min(available, got);
        // The capture's own copy of the write end stays open until the
        // first read: until then the pipe cannot break, so a child that
        // is slow to write is waited for by its end alone. From here on
        // only the child's copies hold the pipe open, and its breaking
        // says that every writer is gone.
        if (r.writePipe.isOpen()) r.writePipe.close();
        if (r.ended) r.drainLeft -= std::min(r.drainLeft, got);
        // Empty only when the bytes just read begin a character that the
        // next read completes.
        std::u16string chunk = r.decoder.decode(std::string_view(r.buffer.data(), got));
        if (!chunk.empty()) raiseReadProcess(std::move(chunk));
        // The one buffer serves the whole run: cleared after every read,
        // what a read leaves untouched holds zeros, never the bytes of an
        // earlier chunk.
        std::memset(r.buffer.data(), 0, r.buffer.size());
        if (std::chrono::steady_clock::now() - passStart >= kPassReadTime) break;
    }
    return read;
}

void clsConsoleCapture::afterWait() {
    Run& r = *run_;
    if (!r.ended && r.endMayShow && r.child.hasEnded()) {
        r.ended = true;
        std::uint32_t left = 0;
        r.drainLeft = !r.broken && platform::peekPipe(r.readPipe, left) ? left : 0;
    }
    // A broken pipe has nothing more to give, however much it held.
    if (r.ended && (r.drainLeft == 0 || r.broken)) mStop = true;
}

std::int32_t clsConsoleCapture::Finish() {
    if (!run_) return static_cast<std::int32_t>(platform::kStillActive);
    std::shared_ptr<clsConsoleCapture> keepAlive = shared_from_this();
    settleLaunch(true);
    std::unique_ptr<Run> run = std::move(run_);
    const ScopeExit resetRun([&] {
        run->close();
        mProcessID = 0;
        mCommandLine.clear();
        mRunning = false;
    });
    mStop = true;
    if (run->launchFailed) throw Error(kErrLaunchProcess, kSource, u"An error occured while launching the process");
    // A character cut by the last read is delivered as it stands.
    if (run->decoder.hasPending()) raiseReadProcess(run->decoder.finish());
    return static_cast<std::int32_t>(run->child.exitCode());
}

bool clsConsoleCapture::Terminate() {
    clsConsoleCapture* const self = this;
    return TerminateAll(std::span(&self, 1)).front();
}

std::vector<bool> clsConsoleCapture::TerminateAll(std::span<clsConsoleCapture* const> runs) {
    const auto graceOver = std::chrono::steady_clock::now() + kTerminateGrace;
    // Every child is asked first, so that their graces run side by side.
    for (clsConsoleCapture* c : runs) {
        if (!c->mRunning || !c->run_) continue;
        // A child on its way to start is ended once it has started.
        c->settleLaunch(true);
        if (c->run_->launchFailed) continue;
        // Once every process of the run has gone, nothing but this copy
        // would hold the pipe open; without it the pipe shows at once that
        // no writer is left.
        c->run_->writePipe.close();
        c->run_->child.askToEnd();
    }
    std::vector<bool> ended;
    for (clsConsoleCapture* c : runs) {
        ended.push_back(c->mRunning && c->run_ && !c->run_->launchFailed && c->run_->child.awaitEnd(graceOver));
        if (!ended.back() && c->run_) c->mStop = true;
    }
    return ended;
}

}  // namespace morvel
