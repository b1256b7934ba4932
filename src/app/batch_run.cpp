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
#include "capture/clsConsoleCapture.h"
#include "common/decimal.h"
#include "common/scope_exit.h"
#include "files/backup_copy.h"
#include "files/packer_temporary.h"
#include "platform/conventions.h"
#include "platform/file_facts.h"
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

}  // namespace

struct BatchRun::Plan {
    std::u16string packer;   // as the user gave it
    std::u16string command;  // the packer and its options, without the file
    bool backups;            // a backup copy of each file first
    clsConsoleCapture* capture;
    std::int32_t last;  // the run's last row
    bool testing;       // -t: an error is a failed test
};

BatchRun::BatchRun(Controls controls, Log& log) : c_(controls), log_(log) {}
BatchRun::~BatchRun() = default;

void BatchRun::start() {
    // A run in progress finishes its own list with its own capture object;
    // during it the button is Stop.
    if (Console) return;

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

    std::shared_ptr<clsConsoleCapture> capture = clsConsoleCapture::create();
    clsConsoleCapture* self = capture.get();
    // Chunks reach the log only while Console holds this capture: RunProcess
    // keeps its object alive to the end of the call even when Console has
    // let go of it, and a capture Console no longer holds is not this
    // run's.
    capture->setReadProcessHandler([this, self](std::u16string& data) {
        if (Console.get() == self) Console_ReadProcess(data);
    });
    Console = std::move(capture);
    stops_ = 0;
    c_.cmdCompress.setCaption(u"Stop");
    std::u16string summaryLine;  // empty until the run has its summary
    const ScopeExit release([this, &summaryLine] {
        Console.reset();
        c_.cmdCompress.setCaption(u"Compress");
        c_.progress.runOver(summaryLine);
    });

    const Plan plan{packer, command, backups == 1, self, c_.lstFiles.listCount() - 1, options.test};
    const std::int32_t last = plan.last;
    const std::chrono::steady_clock::time_point started = clock_();
    // The last run's marks would read as this run's.
    c_.lstFiles.clearRowResults();
    results_.assign(static_cast<std::size_t>(last + 1), RowResult{});
    RunSummary summary;
    std::int32_t i = 0;
    std::u16string current;  // the file of the latest row handled
    FileEnd end = FileEnd::Next;
    bool failed = false;  // a file of this run has failed so far
    for (; i <= last && stops_ == 0; ++i) {
        c_.progress.fileStarted(i + 1, last + 1, failed);
        c_.lstFiles.setListIndex(i);
        current = c_.lstFiles.list(i);
        end = runFile(i, current, plan, summary);
        failed = failed || results_[static_cast<std::size_t>(i)].mark == RowMark::Failed;
        c_.progress.fileDone(i + 1, last + 1, failed);
        if (end != FileEnd::Next) {
            ++i;
            break;
        }
    }
    if (stops_ > 0 && end != FileEnd::RunEnded) {
        logStop(current, end == FileEnd::PackerEnded, last - i + 1);
        notReached(summary, i, last, u"the run was stopped");
    }
    log_.AddLog(u"Finished all files", clrRed);
    summaryLine = summary.line(clock_() - started);
    log_.AddLog(summaryLine, summary.allDone() ? clrGreen : clrRed);
}

BatchRun::FileEnd BatchRun::runFile(std::int32_t row, const std::u16string& name, const Plan& plan,
                                    RunSummary& summary) {
    // Before the file is looked for: past the limit no call of the packer's
    // or Morvel's own reaches it, and the file would pass for missing.
    if (const auto why = pathTooLong(name)) {
        log_.AddLog(u"The path is " + *why + u" - move the file to a shorter path: " + name, clrRed);
        rowResult(summary, row, RowMark::Skipped, u"Skipped: the path is " + *why);
        return FileEnd::Next;
    }
    if (!modINIHandling::FileExists(name)) {
        log_.AddLog(u"File not found: " + name, clrRed);
        rowResult(summary, row, RowMark::Skipped, u"Skipped: file not found");
        return FileEnd::Next;
    }
    const std::u16string commandLine = plan.command + quoteArgument(name);
    log_.AddLog(u"Starting " + commandLine + u"\r\n", clrWhite);
    c_.lstFiles.setRowResult(row, RowMark::Running, u"In progress");
    results_[static_cast<std::size_t>(row)] = {RowMark::Running, u"In progress"};
    if (plan.backups) {
        if (auto failure = backUp(name)) {
            rowResult(summary, row, RowMark::Skipped, u"Skipped, no backup copy: " + *failure);
            return FileEnd::Next;
        }
    }
    // The temporary the packer will take, as it chooses it: a name that is
    // free now, so whatever stands there once the packer was ended is its
    // leftover. Morvel may remove it only while this file's packer runs.
    // Anything standing at a name takes it, a link that leads nowhere too:
    // the packer creates its temporary only where nothing is.
    temporary_ = packerTemporary(name, [](const std::u16string& p) {
        return platform::isLink(p) || platform::fileAttributes(p).has_value();
    });
    leftover_.clear();
    const ScopeExit forget([this] { temporary_.reset(); });
    const std::int64_t sizeBefore = platform::fileLength(name).value_or(-1);
    std::int32_t exitCode = 0;
    outputShown_ = outputDropped_ = 0;
    packerFile_ = name;
    packerError_.reset();
    packerErrorNamesFile_ = false;
    try {
        output_.emplace(platform::outputLineBreak());
        exitCode = Console->RunProcess(commandLine, u"");
        finishOutput();
    } catch (const Error& e) {
        output_.reset();
        // The error's own text is fixed; the system's reason is what
        // tells the user what to mend.
        std::u16string tip = u"Failed: " + e.description();
        if (const auto& failure = plan.capture->LastLaunchFailure(); failure && e.number() == kErrLaunchProcess) {
            log_.AddLog(u"Cannot start the packer " + plan.packer + u": " + failure->description, clrRed);
            tip = u"Failed: cannot start the packer " + plan.packer + u": " + failure->description;
        }
        if (const auto& failure = plan.capture->LastPipeFailure(); failure && e.number() == kErrCreatePipe) {
            log_.AddLog(u"Cannot make the pipe for the packer's output: " + failure->description, clrRed);
            tip = u"Failed: cannot make the pipe for the packer's output: " + failure->description;
        }
        rowResult(summary, row, RowMark::Failed, tip);
        notReached(summary, row + 1, plan.last, u"the run ended on an error");
        // The run stops here, the program does not: the next click
        // starts afresh.
        c_.messageBox.show(errorText(e), u"Error!", controls::kMbCritical);
        log_.AddLog(errorText(e), clrRed);
        return FileEnd::RunEnded;
    }
    // With all output silenced nothing was shown, so nothing is missing.
    if (outputDropped_ > 0 && mSilence != 3) {
        log_.AddLog(u"The rest of the packer's output (" + decimal(outputDropped_) + u" characters) is not shown",
                    clrRed);
    }
    if (stops_ >= 2 && endedByTerminate(exitCode)) {
        // Ended by the second Stop: the file itself is whole, as the
        // packer replaces it only at its end, and what it had written so far
        // is of no use. One that would not end still writes: its temporary
        // stays.
        if (exitCode != static_cast<std::int32_t>(platform::kStillActive)) removeLeftover();
        const std::u16string tip = u"Stopped: its packer was ended" + leftover_;
        rowResult(summary, row, RowMark::Stopped, tip);
        return FileEnd::PackerEnded;
    }
    if (exitCode != 0 && exitCode != 1 && exitCode != 2)
        log_.AddLog(u"The packer ended with exit code " + decimal(exitCode), clrRed);
    packerResult(summary, row, exitCode, plan.testing, sizeBefore, name);
    log_.AddLog(u"Finished " + name + u"\r\n", clrGreen);
    return FileEnd::Next;
}

void BatchRun::packerResult(RunSummary& summary, std::int32_t row, std::int32_t exitCode, bool testing,
                            std::int64_t sizeBefore, const std::u16string& name) {
    // The packer's own codes: 0 done, 2 nothing to do (already packed; not
    // packed, for -d, -t and -l), 1 an error, which under -t is a file
    // that fails the test. Anything else (a crash shows as 128 + the
    // signal on POSIX) would otherwise pass for success.
    const auto because = [&](const std::u16string& label) {
        return packerError_ ? label + u": " + *packerError_ : label + u" (exit code " + decimal(exitCode) + u")";
    };
    switch (exitCode) {
        case 0: {
            const std::int64_t sizeAfter = platform::fileLength(name).value_or(-1);
            std::u16string tip = u"Done";
            if (sizeBefore >= 0 && sizeAfter >= 0 && sizeAfter != sizeBefore)
                tip += u": " + decimal(sizeBefore) + u" bytes before, " + decimal(sizeAfter) + u" after";
            rowResult(summary, row, RowMark::Done, tip, sizeBefore, sizeAfter);
            return;
        }
        case 1:
            if (testing) rowResult(summary, row, RowMark::Failed, because(u"Failed the test"));
            else rowResult(summary, row, RowMark::Refused, because(u"Refused by the packer"));
            return;
        case 2: rowResult(summary, row, RowMark::LeftAsItIs, because(u"Left as it is")); return;
        default:
            rowResult(summary, row, RowMark::Failed, u"Failed: the packer ended with exit code " + decimal(exitCode));
            return;
    }
}

void BatchRun::rowResult(RunSummary& summary, std::int32_t row, RowMark mark, const std::u16string& tip,
                         std::int64_t before, std::int64_t after) {
    c_.lstFiles.setRowResult(row, mark, tip);
    results_[static_cast<std::size_t>(row)] = {mark, tip};
    summary.add(mark, before, after);
}

void BatchRun::notReached(RunSummary& summary, std::int32_t from, std::int32_t last, const std::u16string& why) {
    if (from > last) return;
    // All at once: a Stop early in a long list leaves thousands of rows,
    // and a repaint for each kept the button at Stop for seconds.
    const RowResult result{RowMark::Skipped, u"Not processed: " + why};
    c_.lstFiles.setRowResults(from, last, result.mark, result.tip);
    std::fill(results_.begin() + from, results_.begin() + last + 1, result);
    for (std::int32_t row = from; row <= last; ++row) summary.add(result.mark);
}

void BatchRun::stop() {
    if (!Console) return;
    ++stops_;
    if (stops_ == 1) {
        log_.AddLog(u"Stop: the current file finishes, no further file starts (Stop again ends the packer now)", clrRed);
        return;
    }
    Console->Terminate();
}

void BatchRun::end() {
    // Nothing of a run in progress outlives the window: its packer is ended
    // as a second Stop ends it (which waits a short grace for it), and
    // should the program end return, as a test's does, the run starts no
    // further file.
    if (!Console) return;
    stops_ = std::max(stops_, 2);
    // The program ends once this returns, before the run sees its packer
    // end: the leftover goes now.
    if (Console->Terminate()) removeLeftover();
}

void BatchRun::removeLeftover() {
    if (!temporary_) return;
    const std::u16string temporary = std::move(*temporary_);
    temporary_.reset();
    // The packer makes no link: one standing there is the user's.
    if (platform::isLink(temporary) || !platform::fileAttributes(temporary)) return;
    if (const auto failure = platform::removeFile(temporary)) {
        log_.AddLog(u"Cannot remove the stopped packer's temporary file " + temporary + u": " + *failure, clrRed);
        leftover_ = u"; it left " + temporary + u", which cannot be removed: " + *failure;
        return;
    }
    log_.AddLog(u"Removed the stopped packer's temporary file " + temporary, clrWhite);
    leftover_ = u"; its temporary file " + temporary + u" was removed";
}

void BatchRun::logStop(const std::u16string& name, bool packerEnded, std::int32_t left) {
    const std::u16string notProcessed =
        decimal(left) + (left == 1 ? u" file not processed" : u" files not processed");
    if (packerEnded) log_.AddLog(u"Stopped " + name + u": its packer was ended; " + notProcessed, clrRed);
    else log_.AddLog(u"Stopped after " + name + u": " + notProcessed, clrRed);
}

std::optional<std::u16string> BatchRun::backUp(const std::u16string& name) {
    const BackupOutcome backup = makeBackup(name);
    switch (backup.kind) {
        case BackupOutcome::Kind::Copied:
            log_.AddLog(u"Backup copy: " + backup.path, clrWhite);
            return std::nullopt;
        case BackupOutcome::Kind::Identical:
            log_.AddLog(u"An identical backup exists: " + backup.path + u" - no new copy made", clrWhite);
            return std::nullopt;
        case BackupOutcome::Kind::Failed: break;
    }
    // Packed without a backup the user asked for, the file could not be
    // had back if the packer spoils it; the other files still get theirs.
    log_.AddLog(u"Cannot back up " + name + u": " + backup.reason + u" - the file is not packed", clrRed);
    return backup.reason;
}

}  // namespace morvel
