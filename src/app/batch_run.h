#pragma once
// A run of the packer over the file list: once for every row the list has
// at its start, strictly one file after another, with each row's result
// and a summary at the end. It reaches the window only through the control
// interfaces and the log, so any window toolkit can host it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/output_lines.h"

namespace morvel {

class clsConsoleCapture;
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
    // Stop during a run: the first lets the current file finish and starts
    // no further one, a second ends the packer at once. Nothing otherwise.
    void stop();
    // The program ends: the packer of a run in progress is ended as a
    // second Stop ends it, and the run starts no further file.
    void end();
    bool running() const { return Console != nullptr; }
    // How many packers a run may have at work at once, from the next run
    // on; 1 packs one file after another.
    void setPackers(std::int32_t packers) { packers_ = packers < 1 ? 1 : packers; }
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

    // The most of one packer run's output that the log shows, in
    // characters. A packer's report takes a few hundred; one gone wild
    // could otherwise fill the memory through the log. The rest is read
    // and dropped, and a red line says how much.
    static constexpr std::int64_t kOutputShownPerRun = 1 << 20;

    // For tests: the capture object of the run in progress, if any.
    const std::shared_ptr<clsConsoleCapture>& console() const { return Console; }
    // For tests: the clock a run's time is taken from, in place of the
    // steady clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

private:
    // What one run's files share; how one file's turn ended for the run.
    struct Plan;
    enum class FileEnd { Next, PackerEnded, RunEnded };
    // One listed file's turn in the run: its checks, its backup copy, the
    // packer and the row's result.
    FileEnd runFile(std::int32_t row, const std::u16string& name, const Plan& plan, RunSummary& summary);
    // The packer's exit code as the row's result, in the packer's own words
    // when it gave any.
    void packerResult(RunSummary& summary, std::int32_t row, std::int32_t exitCode, bool testing,
                      std::int64_t sizeBefore, const std::u16string& name);
    // A row's result, as a mark and a tool tip, and its part in the summary.
    void rowResult(RunSummary& summary, std::int32_t row, controls::RowMark mark, const std::u16string& tip,
                   std::int64_t before = -1, std::int64_t after = -1);
    // The rows from "from" on that the run never reached.
    void notReached(RunSummary& summary, std::int32_t from, std::int32_t last, const std::u16string& why);
    // The lines that end a stopped run: which file, how many were left.
    void logStop(const std::u16string& name, bool packerEnded, std::int32_t left);
    // Removes what a packer ended in the middle left of its temporary
    // file, once, and says so in the log and in leftover_.
    void removeLeftover();
    // The backup copy of one file, and its line in the log; the reason
    // when there is none and the file must not be packed.
    std::optional<std::u16string> backUp(const std::u16string& name);

    // The packer's output, chunk by chunk, into the log.
    void Console_ReadProcess(std::u16string& readData);
    // The end of one packer run's output: its unfinished last line shown.
    void finishOutput();
    void takeOutputLines(std::vector<OutputLineBuffer::Line> lines);
    // Keeps the packer's error line about the file of the run in progress.
    void notePackerError(const std::u16string& line);

    // Members the window's design names (Console, mSilence) keep those
    // names; the others end in an underscore.
    Controls c_;
    Log& log_;
    std::shared_ptr<clsConsoleCapture> Console;
    std::int16_t mSilence = 0;
    // Stops asked for in the run in progress: 1 finishes the current file,
    // 2 or more end its packer.
    int stops_ = 0;
    std::vector<RowResult> results_;
    // The temporary file of the packer run in progress, while it may be
    // removed; and what became of it after a Stop, for the row's tool tip.
    std::optional<std::u16string> temporary_;
    std::u16string leftover_;
    // Of the packer run in progress: characters shown and dropped.
    std::int64_t outputShown_ = 0;
    std::int64_t outputDropped_ = 0;
    // Joins the lines of the packer run in progress across its chunks.
    std::optional<OutputLineBuffer> output_;
    // The file of the packer run in progress, and what the "upx:" line of
    // its output says went wrong, if any: the reason of the first that
    // names the file, else the first line whole.
    std::u16string packerFile_;
    std::optional<std::u16string> packerError_;
    bool packerErrorNamesFile_ = false;
    Clock clock_ = [] { return std::chrono::steady_clock::now(); };
    std::int32_t packers_ = 1;
    std::u16string extraOptions_;
};

}  // namespace morvel
