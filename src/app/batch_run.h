#pragma once
// A run of the packer over the file list: once for every row the list has
// at its start, with up to packers() packers at work at once, started on the
// rows in list order; each file's lines reach the log in list order, with
// each row's result, and a summary at the end. It reaches the window only
// through the control interfaces and the log, so any window toolkit can
// host it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/file_job.h"

namespace morvel {

class ChildLauncher;
class clsConsoleCapture;
class Error;
class FileJob;
class Log;
class RunSummary;

class BatchRun {
public:
    // The controls a run reads its options from and writes to.
    struct Controls {
        controls::ListBox& lstFiles;
        controls::TextBox& txtUPXSource;
        controls::CheckBox& chkBackups;
        controls::OptionButton& optDecompress;
        controls::OptionButton& optTest;
        controls::OptionButton& optList;
        controls::ComboBox& cboCompression;
        controls::ComboBox& cboSilence;
        controls::CommandButton& cmdCompress;  // reads "Stop" during a run
        controls::MessageBox& messageBox;
        controls::RunProgress& progress;  // told of each file and of the run's end
    };

    BatchRun(Controls controls, Log& log);
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // Runs the packer over the list with the options the controls hold now,
    // and returns when the run has ended. Window events are served
    // meanwhile, so stop() and end() arrive from inside it. Nothing happens
    // when a run is already in progress.
    void start();
    // Stop during a run: the first lets the files in progress finish and
    // starts no further one, a second ends their packers at once. Nothing
    // otherwise.
    void stop();
    // The program ends: the packers of a run in progress are ended as a
    // second Stop ends them, and the run starts no further file.
    void end();
    bool running() const { return running_; }
    // How many packers a run may have at work at once (1 to kMostPackers),
    // from the next run on; 1 packs one file after another.
    static constexpr std::int32_t kMostPackers = 64;
    void setPackers(std::int32_t packers) { packers_ = std::clamp(packers, 1, kMostPackers); }
    std::int32_t packers() const { return packers_; }
    // The user's own packer options as typed (app/packer_options.h), from
    // the next run on; a run does not start with options it cannot split.
    void setExtraOptions(std::u16string options) { extraOptions_ = std::move(options); }
    const std::u16string& extraOptions() const { return extraOptions_; }

    // What became of a row in the latest run, as its mark and tool tip in
    // the list show it.
    struct RowResult {
        controls::RowMark mark = controls::RowMark::None;
        std::u16string tip;
        friend bool operator==(const RowResult&, const RowResult&) = default;
    };
    // One per row the latest run had at its start, by its place then; None
    // for a row the run in progress has not reached yet, Running for the
    // one it is at.
    const std::vector<RowResult>& rowResults() const { return results_; }

    // The most of one file's packer output that the log shows, in
    // characters. A packer's report takes a few hundred; one gone wild
    // could otherwise fill the memory through the log. The rest is read
    // and dropped, and a red line says how much.
    static constexpr std::int64_t kOutputShownPerRun = 1 << 20;

    // For tests: the capture object of the earliest file whose packer
    // runs, else one the run keeps for its next file; none outside a run.
    std::shared_ptr<clsConsoleCapture> console() const;
    // For tests: the clock a run's time is taken from, in place of the
    // steady clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // For tests: the clock that times the passes of held lines.
    void setShowClock(Clock clock) { showClock_ = std::move(clock); }

private:
    // What one run's files share.
    struct Plan;
    // One listed file's turn, up to its packer's start: its checks, its
    // backup copy, the launch. A file that needs no packer, or cannot have
    // one, is done at once.
    void beginFile(FileJob& job, const Plan& plan);
    // The rest of its turn once its packer has ended: the result.
    void endFile(FileJob& job, const Plan& plan);
    // The file's packer could not be started: why, in its lines and row.
    void packerNotStarted(FileJob& job, const clsConsoleCapture& capture, const Error& e, const Plan& plan);
    // The temporary that the launcher's thread found, once the launch is
    // done.
    static void takeTemporary(FileJob& job);
    // A file's lines are all shown: the row's result and the progress.
    void fileShown(FileJob& job, RunSummary& summary, bool& failed);
    // Whether the file is the same as one whose packer is at work, or its
    // packer's temporary would go where one at work puts its own; what is
    // found stays the job's, for its own packer.
    bool packedNow(FileJob& job) const;
    // The packer's exit code as the row's result, in the packer's own words
    // when it gave any.
    FileJob::Result packerResult(const FileJob& job, std::int32_t exitCode, bool testing);
    // A row's result, as a mark and a tool tip, and its part in the summary.
    void rowResult(RunSummary& summary, std::int32_t row, const FileJob::Result& result);
    // The rows that the run never reached, marked as such.
    void notReached(RunSummary& summary, const std::u16string& why);
    // Ends every running packer, as a second Stop does; each with whether
    // it has ended.
    std::vector<std::pair<FileJob*, bool>> endPackers();
    // The lines that end a stopped run: which file, how many were left.
    void logStop(const std::u16string& name, bool packerEnded, std::int32_t ended, std::int32_t left);
    // Removes what a packer ended in the middle left of the file's
    // temporary, once, and says so in the file's lines and leftover.
    void removeLeftover(FileJob& job);
    // The backup copy of one file, and its line; the reason when there is
    // none and the file must not be packed.
    std::optional<std::u16string> backUp(FileJob& job);

    // Members the window's design names (mSilence) keep those names; the
    // others end in an underscore.
    Controls c_;
    Log& log_;
    std::int16_t mSilence = 0;
    bool running_ = false;
    // Stops asked for in the run in progress: 1 finishes the files in
    // progress, 2 or more end their packers.
    int stops_ = 0;
    // The run's error has had its message box.
    bool runErrorShown_ = false;
    std::vector<RowResult> results_;
    // The files from the earliest whose lines are not all shown yet, in
    // list order; and the rows the run has begun or marked, by row.
    std::deque<std::unique_ptr<FileJob>> jobs_;
    std::vector<bool> reached_;
    // Capture objects free for the next file's packer.
    std::vector<std::shared_ptr<clsConsoleCapture>> captures_;
    // Starts the packers of a run with several, off the window's thread;
    // none with one packer.
    std::shared_ptr<ChildLauncher> launcher_;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    Clock showClock_ = [] { return std::chrono::steady_clock::now(); };
    std::int32_t packers_ = 1;
    std::u16string extraOptions_;
};

}  // namespace morvel
