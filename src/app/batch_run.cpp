// A run of the packer over the listed files, file by file.
#include "app/batch_run.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/command_text.h"
#include "app/error_text.h"
#include "app/form_table.h"
#include "app/list_entry.h"
#include "app/log.h"
#include "app/packer_options.h"
#include "app/path_too_long.h"
#include "app/run_summary.h"
#include "capture/child_launcher.h"
#include "capture/clsConsoleCapture.h"
#include "common/decimal.h"
#include "common/scope_exit.h"
#include "files/backup_copy.h"
#include "files/packer_temporary.h"
#include "platform/conventions.h"
#include "platform/event_pump.h"
#include "platform/file_facts.h"
#include "platform/file_name_key.h"
#include "platform/file_removal.h"
#include "platform/process.h"
#include "settings/modINIHandling.h"

namespace morvel {

using controls::RowMark;

namespace {

// Whether a packer's status is one that Terminate leaves: that of SIGTERM
// (which a Windows child is given as well), that of SIGKILL once its grace
// was over, or the capture's "still running" when it gave up on one that
// would not end. A packer that ended by itself before a Stop reached it has
// its own status, and its own result.
bool endedByTerminate(std::int32_t status) {
    return status == static_cast<std::int32_t>(platform::kTerminatedStatus) || status == 128 + 9 ||
           status == static_cast<std::int32_t>(platform::kStillActive);
}

// How long the held lines of finished files are shown before the window's
// events run, as a pass of the capture reads before them.
constexpr std::chrono::milliseconds kShowPassTime{20};

// The launcher's threads with several packers: a start waits for the new
// child to reach its program, and the look for the packer's temporary for
// the folder, which the packers at work keep busy; a few side by side keep
// up with packers that end every millisecond or so.
constexpr int kLaunchThreads = 4;

// Whether anything stands at a name: a link that leads nowhere too, since
// the packer creates its temporary only where nothing is.
bool takenByAnything(const std::u16string& path) {
    return platform::isLink(path) || platform::fileAttributes(path).has_value();
}

}  // namespace

struct BatchRun::Plan {
    std::u16string packer;   // as the user gave it
    std::u16string command;  // the packer and its options, without the file
    bool backups;            // a backup copy of each file first
    std::int32_t last;       // the run's last row
    bool testing;            // -t: an error is a failed test
};

BatchRun::BatchRun(Controls controls, Log& log) : c_(controls), log_(log) {}
BatchRun::~BatchRun() = default;

std::shared_ptr<clsConsoleCapture> BatchRun::console() const {
    for (const auto& job : jobs_) {
        if (job->Console) return job->Console;
    }
    if (running_ && !captures_.empty()) return captures_.front();
    return nullptr;
}

void BatchRun::start() {
    // A run in progress finishes its own list with its own capture objects;
    // during it the button is Stop.
    if (running_) return;

    if (!modINIHandling::FileExists(c_.txtUPXSource.text())) {
        c_.messageBox.show(u"Cannot find the uxp.exe - cannot continue with compression.", u"Error!",
                           controls::kMbCritical);
        return;
    }
    const std::int16_t backups = c_.chkBackups.value();
    PackOptions options;
    options.decompress = c_.optDecompress.value();
    options.test = c_.optTest.value();
    options.list = c_.optList.value();
    const bool compressing = !options.decompress && !options.test && !options.list;
    if (compressing) {
        // The box is editable: typed text that names an entry selects it;
        // anything else would reach the packer as a level it refuses.
        const std::optional<std::int16_t> level = chosenEntryIndex(
            c_.cboCompression.listIndex(), c_.cboCompression.text(),
            {form::kCompressionEntries.begin(), form::kCompressionEntries.end()});
        if (!level) {
            log_.AddLog(u"The compression level \"" + c_.cboCompression.text() +
                        u"\" is not one of the list - choose a level from the list", clrRed);
            return;
        }
        if (*level != c_.cboCompression.listIndex()) c_.cboCompression.setListIndex(*level);
        options.compressionIndex = *level;
    }
    // The silence box is editable as well, and typed text is taken the same
    // way: no run guesses at a level the user did not choose.
    const std::optional<std::int16_t> silence =
        chosenEntryIndex(c_.cboSilence.listIndex(), c_.cboSilence.text(),
                         {form::kSilenceEntries.begin(), form::kSilenceEntries.end()});
    if (!silence) {
        log_.AddLog(u"The silence level \"" + c_.cboSilence.text() +
                        u"\" is not one of the list - choose a level from the list",
                    clrRed);
        return;
    }
    if (*silence != c_.cboSilence.listIndex()) c_.cboSilence.setListIndex(*silence);
    mSilence = *silence;
    options.silenceIndex = mSilence;
    // Options that would not reach the packer as typed are mended first: a
    // guess at where an open quote ends could swallow the file's name.
    if (const std::optional<std::u16string> refusal = packerOptionsRefusal(extraOptions_)) {
        log_.AddLog(*refusal, clrRed);
        return;
    }
    options.extraArguments = *splitPackerOptions(extraOptions_);
    const std::u16string packer = c_.txtUPXSource.text();
    const std::u16string command = commandText(packer, options);

    // The first file's capture object is made now, as a run always had
    // one; the others as more packers get to work.
    captures_.assign(1, clsConsoleCapture::create());
    if (packers_ > 1) launcher_ = std::make_shared<ChildLauncher>(std::min(packers_, kLaunchThreads));
    running_ = true;
    stops_ = 0;
    runErrorShown_ = false;
    c_.cmdCompress.setCaption(u"Stop");
    std::u16string summaryLine;  // empty until the run has its summary
    const ScopeExit release([this, &summaryLine] {
        jobs_.clear();
        captures_.clear();
        launcher_.reset();
        running_ = false;
        c_.cmdCompress.setCaption(u"Compress");
        c_.progress.runOver(summaryLine);
    });

    const Plan plan{packer, command, backups == 1, c_.lstFiles.listCount() - 1, options.test};
    const std::int32_t last = plan.last;
    const std::chrono::steady_clock::time_point started = clock_();
    // The last run's marks would read as this run's.
    c_.lstFiles.clearRowResults();
    results_.assign(static_cast<std::size_t>(last + 1), RowResult{});
    reached_.assign(static_cast<std::size_t>(last + 1), false);
    if (packers_ > 1) log_.AddLog(u"Running " + decimal(packers_) + u" packers at once", clrWhite);
    RunSummary summary;
    std::int32_t next = 0;      // the first row not among jobs_ yet
    std::u16string current;     // the file of the latest row shown
    bool lastEnded = false;     // its packer was ended by a Stop
    std::int32_t ended = 0;     // packers ended by a Stop
    bool runError = false;      // the run ends on an error
    bool failed = false;        // a file of this run has failed so far
    // The earliest file not shown yet becomes the current one: its held
    // lines go to the log, up to the time given, and from then on its lines
    // as they come. True once none is held.
    const auto showFirst = [&](FileJob& job, std::chrono::steady_clock::time_point until) {
        if (!job.shown()) {
            c_.progress.fileStarted(job.row + 1, last + 1, failed);
            c_.lstFiles.setListIndex(job.row);
        }
        return job.show(until, showClock_);
    };
    const auto shown = [&](FileJob& job) {
        fileShown(job, summary, failed);
        current = job.name;
        lastEnded = job.packerEnded;
        if (job.packerEnded) ++ended;
    };
    // The held lines of the files in list order, as far as they are there:
    // a pass's worth, as a pass of the capture reads, so that a large block
    // (a packer's megabyte) leaves the window's events room between passes.
    // True once every file whose lines are all there is shown.
    const auto showDone = [&] {
        const auto until = showClock_() + kShowPassTime;
        while (!jobs_.empty() && jobs_.front()->state != FileJob::State::Waiting) {
            FileJob& job = *jobs_.front();
            if (!showFirst(job, until)) return false;
            if (job.state == FileJob::State::Packing) break;
            shown(job);
            jobs_.pop_front();
        }
        return true;
    };
    // Packers on their way to start count as at work. As many start side
    // by side as the launcher has threads, and the first alone: a packer
    // that cannot start at all ends the run at the first file, as with one
    // packer, with no later file begun.
    bool aPackerStarted = false;
    const auto mayStart = [&] {
        std::int32_t packing = 0, launching = 0;
        for (const auto& j : jobs_) {
            if (j->state != FileJob::State::Packing) continue;
            ++packing;
            if (j->Console->Launching()) ++launching;
        }
        const std::int32_t launchesAtOnce = !launcher_ ? packers_ : aPackerStarted ? launcher_->threads() : 1;
        return stops_ == 0 && !runError && packing < packers_ && launching < launchesAtOnce;
    };
    std::vector<clsConsoleCapture*> packing;
    for (;;) {
        const bool allShown = showDone();
        // Packers for the files in list order, as many as may run; a file
        // that one of them packs now waits, the files after it need not.
        // Files not shown yet are held to twice as many as may run, so that
        // one slow file does not make the rest pile up.
        for (std::size_t k = 0; mayStart();) {
            if (k == jobs_.size()) {
                if (next > last || static_cast<std::int32_t>(jobs_.size()) >= 2 * packers_) break;
                jobs_.push_back(std::make_unique<FileJob>(next, c_.lstFiles.list(next), log_, mSilence));
                ++next;
            }
            FileJob& job = *jobs_[k];
            if (job.state != FileJob::State::Waiting || packedNow(job)) {
                ++k;
                continue;
            }
            if (k == 0) showFirst(job, std::chrono::steady_clock::time_point::max());
            beginFile(job, plan);
            runError = runError || job.runError.has_value();
            if (k == 0 && job.state == FileJob::State::Done) showDone();
            else ++k;
        }
        packing.clear();
        for (const auto& job : jobs_) {
            if (job->state == FileJob::State::Packing) packing.push_back(job->Console.get());
        }
        if (packing.empty()) {
            // Held lines still to show: the window's events first.
            if (!allShown) platform::pumpEvents();
            if (!allShown || (mayStart() && (next <= last || !jobs_.empty()))) continue;
            break;
        }
        // Held lines still to show: no waiting for the packers meanwhile.
        clsConsoleCapture::PassOver(packing, allShown);
        for (const auto& job : jobs_) {
            if (job->state != FileJob::State::Packing) continue;
            aPackerStarted = aPackerStarted || job->Console->ProcessID() != 0;
            if (!job->Console->Over()) continue;
            endFile(*job, plan);
            runError = runError || job->runError.has_value();
        }
    }
    // A stopped run shows what its files did; the files it did not begin
    // are not processed.
    for (auto& job : jobs_) {
        if (job->state != FileJob::State::Done) continue;
        while (!showFirst(*job, showClock_() + kShowPassTime)) platform::pumpEvents();
        shown(*job);
    }
    jobs_.clear();
    if (stops_ > 0 && !runError) {
        const auto left =
            static_cast<std::int32_t>(std::count(reached_.begin(), reached_.end(), false));
        logStop(current, lastEnded, ended, left);
        notReached(summary, u"the run was stopped");
    }
    log_.AddLog(u"Finished all files", clrRed);
    summaryLine = summary.line(clock_() - started);
    log_.AddLog(summaryLine, summary.allDone() ? clrGreen : clrRed);
}

bool BatchRun::packedNow(FileJob& job) const {
    if (packers_ == 1) return false;
    // Taken afresh at each look: a packer that packs a file renames a new
    // one over it. What it finds is the file's while its packer runs.
    job.identity = platform::fileIdentity(job.name);
    // Where the temporary goes follows from the path alone: found once.
    if (!job.temporarySpot) {
        const std::u16string temporary = packerTemporaryCandidate(job.name);
        const std::u16string folder = platform::folderPart(temporary);
        // The folder part ends before the last separator, except at a root.
        std::u16string_view name = std::u16string_view(temporary).substr(folder.size());
        if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') name.remove_prefix(1);
        if (const auto folderIdentity = platform::fileIdentity(folder.empty() ? u"." : folder))
            job.temporarySpot = FileJob::TemporarySpot{*folderIdentity, platform::fileNameKey(name)};
    }
    return std::any_of(jobs_.begin(), jobs_.end(), [&](const auto& other) {
        if (other.get() == &job || other->state != FileJob::State::Packing) return false;
        return (job.identity && other->identity == job.identity) ||
               (job.temporarySpot && other->temporarySpot == job.temporarySpot);
    });
}

void BatchRun::beginFile(FileJob& job, const Plan& plan) {
    const std::int32_t row = job.row;
    const std::u16string& name = job.name;
    reached_[static_cast<std::size_t>(row)] = true;
    job.state = FileJob::State::Done;
    // Before the file is looked for: past the limit no call of the packer's
    // or Morvel's own reaches it, and the file would pass for missing.
    if (const auto why = pathTooLong(name)) {
        job.AddLog(u"The path is " + *why + u" - move the file to a shorter path: " + name, clrRed);
        job.result = {RowMark::Skipped, u"Skipped: the path is " + *why};
        return;
    }
    if (!modINIHandling::FileExists(name)) {
        job.AddLog(u"File not found: " + name, clrRed);
        job.result = {RowMark::Skipped, u"Skipped: file not found"};
        return;
    }
    const std::u16string commandLine = plan.command + quoteArgument(name);
    job.AddLog(u"Starting " + commandLine + u"\r\n", clrWhite);
    c_.lstFiles.setRowResult(row, RowMark::Running, u"In progress");
    results_[static_cast<std::size_t>(row)] = {RowMark::Running, u"In progress"};
    if (plan.backups) {
        if (auto failure = backUp(job)) {
            job.result = {RowMark::Skipped, u"Skipped, no backup copy: " + *failure};
            return;
        }
    }
    // The temporary the packer will take, as it chooses it: a name that is
    // free right before it starts, so whatever stands there once the packer
    // was ended is its leftover. Morvel may remove it only while this file's
    // packer runs. With several packers the launcher's thread looks.
    std::function<void()> prepare;
    if (launcher_) {
        auto found = std::make_shared<std::optional<std::u16string>>();
        job.temporaryFound = found;
        prepare = [path = name, found] { *found = packerTemporary(path, takenByAnything); };
    } else {
        job.temporary = packerTemporary(name, takenByAnything);
    }
    job.leftover.clear();
    job.sizeBefore = platform::fileLength(name).value_or(-1);
    if (captures_.empty()) captures_.push_back(clsConsoleCapture::create());
    std::shared_ptr<clsConsoleCapture> capture = std::move(captures_.back());
    captures_.pop_back();
    // Chunks reach the file's lines only while it holds the capture.
    capture->setReadProcessHandler([&job](std::u16string& data) { job.Console_ReadProcess(data); });
    try {
        job.beginOutput();
        capture->Launch(commandLine, u"", launcher_, std::move(prepare));
    } catch (const Error& e) {
        capture->setReadProcessHandler({});
        captures_.push_back(capture);
        job.temporary.reset();
        job.temporaryFound.reset();
        packerNotStarted(job, *capture, e, plan);
        return;
    }
    job.Console = std::move(capture);
    job.state = FileJob::State::Packing;
}

void BatchRun::packerNotStarted(FileJob& job, const clsConsoleCapture& capture, const Error& e, const Plan& plan) {
    // The error's own text is fixed; the system's reason is what tells the
    // user what to mend.
    std::u16string tip = u"Failed: " + e.description();
    if (const auto& failure = capture.LastLaunchFailure(); failure && e.number() == kErrLaunchProcess) {
        job.AddLog(u"Cannot start the packer " + plan.packer + u": " + failure->description, clrRed);
        tip = u"Failed: cannot start the packer " + plan.packer + u": " + failure->description;
    }
    if (const auto& failure = capture.LastPipeFailure(); failure && e.number() == kErrCreatePipe) {
        job.AddLog(u"Cannot make the pipe for the packer's output: " + failure->description, clrRed);
        tip = u"Failed: cannot make the pipe for the packer's output: " + failure->description;
    }
    job.result = {RowMark::Failed, tip};
    job.runError = errorText(e);
}

void BatchRun::takeTemporary(FileJob& job) {
    if (!job.temporaryFound) return;
    job.temporary = std::move(*job.temporaryFound);
    job.temporaryFound.reset();
}

void BatchRun::endFile(FileJob& job, const Plan& plan) {
    std::shared_ptr<clsConsoleCapture> capture = std::move(job.Console);
    job.state = FileJob::State::Done;
    const ScopeExit giveBack([&] {
        job.temporary.reset();
        job.temporaryFound.reset();
        job.identity.reset();
        capture->setReadProcessHandler({});
        captures_.push_back(capture);
    });
    std::int32_t exitCode = 0;
    try {
        exitCode = capture->Finish();
    } catch (const Error& e) {
        // Its packer, started on the launcher's thread, never ran.
        packerNotStarted(job, *capture, e, plan);
        return;
    }
    takeTemporary(job);
    job.finishOutput();
    // With all output silenced nothing was shown, so nothing is missing.
    if (job.outputDropped() > 0 && mSilence != 3) {
        job.AddLog(u"The rest of the packer's output (" + decimal(job.outputDropped()) + u" characters) is not shown",
                   clrRed);
    }
    if (stops_ >= 2 && endedByTerminate(exitCode)) {
        // Ended by the second Stop: the file itself is whole, as the
        // packer replaces it only at its end, and what it had written so far
        // is of no use. One that would not end still writes: its temporary
        // stays.
        if (exitCode != static_cast<std::int32_t>(platform::kStillActive)) removeLeftover(job);
        job.result = {RowMark::Stopped, u"Stopped: its packer was ended" + job.leftover};
        job.packerEnded = true;
        return;
    }
    if (exitCode != 0 && exitCode != 1 && exitCode != 2)
        job.AddLog(u"The packer ended with exit code " + decimal(exitCode), clrRed);
    job.result = packerResult(job, exitCode, plan.testing);
    job.AddLog(u"Finished " + job.name + u"\r\n", clrGreen);
}

void BatchRun::fileShown(FileJob& job, RunSummary& summary, bool& failed) {
    if (job.result) rowResult(summary, job.row, *job.result);
    // Once: with several packers, those started before the first error
    // was seen may fail alike (a packer gone in the middle of the run), and
    // their own lines say so.
    if (job.runError && !runErrorShown_) {
        runErrorShown_ = true;
        notReached(summary, u"the run ended on an error");
        // The run stops here, the program does not: the next click
        // starts afresh.
        c_.messageBox.show(*job.runError, u"Error!", controls::kMbCritical);
        log_.AddLog(*job.runError, clrRed);
    }
    failed = failed || results_[static_cast<std::size_t>(job.row)].mark == RowMark::Failed;
    c_.progress.fileDone(job.row + 1, static_cast<std::int32_t>(results_.size()), failed);
}

FileJob::Result BatchRun::packerResult(const FileJob& job, std::int32_t exitCode, bool testing) {
    // The packer's own codes: 0 done, 2 nothing to do (already packed; not
    // packed, for -d, -t and -l), 1 an error, which under -t is a file
    // that fails the test. Anything else (a crash shows as 128 + the
    // signal on POSIX) would otherwise pass for success.
    const auto because = [&](const std::u16string& label) {
        return job.packerError() ? label + u": " + *job.packerError()
                                 : label + u" (exit code " + decimal(exitCode) + u")";
    };
    switch (exitCode) {
        case 0: {
            const std::int64_t sizeAfter = platform::fileLength(job.name).value_or(-1);
            std::u16string tip = u"Done";
            if (job.sizeBefore >= 0 && sizeAfter >= 0 && sizeAfter != job.sizeBefore)
                tip += u": " + decimal(job.sizeBefore) + u" bytes before, " + decimal(sizeAfter) + u" after";
            return {RowMark::Done, tip, job.sizeBefore, sizeAfter};
        }
        case 1:
            if (testing) return {RowMark::Failed, because(u"Failed the test")};
            return {RowMark::Refused, because(u"Refused by the packer")};
        case 2: return {RowMark::LeftAsItIs, because(u"Left as it is")};
        default: return {RowMark::Failed, u"Failed: the packer ended with exit code " + decimal(exitCode)};
    }
}

void BatchRun::rowResult(RunSummary& summary, std::int32_t row, const FileJob::Result& result) {
    c_.lstFiles.setRowResult(row, result.mark, result.tip);
    results_[static_cast<std::size_t>(row)] = {result.mark, result.tip};
    summary.add(result.mark, result.before, result.after);
}

void BatchRun::notReached(RunSummary& summary, const std::u16string& why) {
    // A stretch at once: a Stop early in a long list leaves thousands of
    // rows, and a repaint for each kept the button at Stop for seconds.
    const RowResult result{RowMark::Skipped, u"Not processed: " + why};
    const auto rows = static_cast<std::int32_t>(reached_.size());
    for (std::int32_t from = 0; from < rows;) {
        if (reached_[static_cast<std::size_t>(from)]) {
            ++from;
            continue;
        }
        std::int32_t to = from;
        while (to + 1 < rows && !reached_[static_cast<std::size_t>(to + 1)]) ++to;
        c_.lstFiles.setRowResults(from, to, result.mark, result.tip);
        std::fill(results_.begin() + from, results_.begin() + to + 1, result);
        std::fill(reached_.begin() + from, reached_.begin() + to + 1, true);
        for (std::int32_t row = from; row <= to; ++row) summary.add(result.mark);
        from = to + 1;
    }
}

void BatchRun::stop() {
    if (!running_) return;
    ++stops_;
    if (stops_ == 1) {
        if (packers_ == 1)
            log_.AddLog(u"Stop: the current file finishes, no further file starts (Stop again ends the packer now)",
                        clrRed);
        else
            log_.AddLog(u"Stop: the files in progress finish, no further file starts (Stop again ends their packers"
                        u" now)",
                        clrRed);
        return;
    }
    endPackers();
}

std::vector<std::pair<FileJob*, bool>> BatchRun::endPackers() {
    // All at once: a run of many packers that are slow to end takes one
    // grace to stop, not one per packer.
    std::vector<FileJob*> packing;
    std::vector<clsConsoleCapture*> captures;
    for (const auto& job : jobs_) {
        if (job->state != FileJob::State::Packing) continue;
        packing.push_back(job.get());
        captures.push_back(job->Console.get());
    }
    const std::vector<bool> ended = clsConsoleCapture::TerminateAll(captures);
    std::vector<std::pair<FileJob*, bool>> out;
    for (std::size_t k = 0; k < packing.size(); ++k) {
        // Every launch is done by now.
        takeTemporary(*packing[k]);
        out.emplace_back(packing[k], ended[k]);
    }
    return out;
}

void BatchRun::end() {
    // Nothing of a run in progress outlives the window: its packers are
    // ended as a second Stop ends them (which waits a short grace),
    // and should the program end return, as a test's does, the run starts
    // no further file.
    if (!running_) return;
    stops_ = std::max(stops_, 2);
    // The program ends once this returns, before the run sees its packers
    // end: the leftovers go now.
    for (const auto& [job, ended] : endPackers()) {
        if (ended) removeLeftover(*job);
    }
}

void BatchRun::removeLeftover(FileJob& job) {
    if (!job.temporary) return;
    const std::u16string temporary = std::move(*job.temporary);
    job.temporary.reset();
    // The packer makes no link: one standing there is the user's.
    if (platform::isLink(temporary) || !platform::fileAttributes(temporary)) return;
    if (const auto failure = platform::removeFile(temporary)) {
        job.AddLog(u"Cannot remove the stopped packer's temporary file " + temporary + u": " + *failure, clrRed);
        job.leftover = u"; it left " + temporary + u", which cannot be removed: " + *failure;
        return;
    }
    job.AddLog(u"Removed the stopped packer's temporary file " + temporary, clrWhite);
    job.leftover = u"; its temporary file " + temporary + u" was removed";
}

void BatchRun::logStop(const std::u16string& name, bool packerEnded, std::int32_t ended, std::int32_t left) {
    const std::u16string notProcessed =
        decimal(left) + (left == 1 ? u" file not processed" : u" files not processed");
    if (packers_ > 1 && ended > 0) {
        log_.AddLog(u"Stopped: " + decimal(ended) + (ended == 1 ? u" packer was ended; " : u" packers were ended; ") +
                        notProcessed,
                    clrRed);
        return;
    }
    if (packerEnded) log_.AddLog(u"Stopped " + name + u": its packer was ended; " + notProcessed, clrRed);
    else log_.AddLog(u"Stopped after " + name + u": " + notProcessed, clrRed);
}

std::optional<std::u16string> BatchRun::backUp(FileJob& job) {
    const std::u16string& name = job.name;
    const BackupOutcome backup = makeBackup(name);
    switch (backup.kind) {
        case BackupOutcome::Kind::Copied:
            job.AddLog(u"Backup copy: " + backup.path, clrWhite);
            return std::nullopt;
        case BackupOutcome::Kind::Identical:
            job.AddLog(u"An identical backup exists: " + backup.path + u" - no new copy made", clrWhite);
            return std::nullopt;
        case BackupOutcome::Kind::Failed: break;
    }
    // Packed without a backup the user asked for, the file could not be
    // had back if the packer spoils it; the other files still get theirs.
    job.AddLog(u"Cannot back up " + name + u": " + backup.reason + u" - the file is not packed", clrRed);
    return backup.reason;
}

}  // namespace morvel
