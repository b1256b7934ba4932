#pragma once
// One listed file's turn in a run: the lines it writes to the log, held
// until every earlier file's lines are shown; its packer run while one is
// at work on it; and the row's result, given when its lines are shown. One
// packer or many, every file of a run goes through one of these.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/output_lines.h"
#include "platform/file_facts.h"

namespace morvel {

class clsConsoleCapture;
class Log;

class FileJob {
public:
    FileJob(std::int32_t row, std::u16string name, Log& log, std::int16_t silence)
        : row(row), name(std::move(name)), log_(log), mSilence(silence) {}
    FileJob(const FileJob&) = delete;
    FileJob& operator=(const FileJob&) = delete;

    const std::int32_t row;
    const std::u16string name;

    // A line of this file's: into the log at once once the file is shown
    // and its held lines are out, held until then.
    void AddLog(std::u16string text, std::uint32_t colour) { add({std::move(text), colour, false}); }
    // Every earlier file's lines are shown: the held lines go to the log,
    // up to the given time, the rest at the next call, so that a large
    // block leaves the window's events room between. True once none is
    // held; from then on lines go straight to the log.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    bool show(std::chrono::steady_clock::time_point until, const Clock& clock);
    bool shown() const { return shown_; }

    // The packer's output, chunk by chunk, as the file's lines.
    void Console_ReadProcess(std::u16string& readData);
    // Before the packer starts, and once its output has ended: its
    // unfinished last line shown.
    void beginOutput();
    void finishOutput();
    std::int64_t outputDropped() const { return outputDropped_; }
    // What the "upx:" line of the packer's output says went wrong, if any:
    // the reason of the first that names the file, else the first line
    // whole.
    const std::optional<std::u16string>& packerError() const { return packerError_; }

    // Where the file stands in the run.
    enum class State { Waiting, Packing, Done };
    State state = State::Waiting;
    // The packer at work on the file, while it is.
    std::shared_ptr<clsConsoleCapture> Console;
    // The file as the system knows it, while its packer runs: no other
    // packer of the run takes it meanwhile.
    std::optional<platform::FileIdentity> identity;
    // Where its packer's temporary goes, compared while it runs: the folder
    // as the system knows it and the temporary's first name as the file
    // system tells names apart. Files that share it ("a.exe", "a.dll") would have
    // their packers choose between the same names, so that neither's
    // temporary could be told from the other's: they take turns.
    struct TemporarySpot {
        platform::FileIdentity folder;
        std::u16string name;
        bool operator==(const TemporarySpot&) const = default;
    };
    std::optional<TemporarySpot> temporarySpot;
    // The temporary file its packer will take, while it may be removed;
    // and what became of it after a Stop, for the row's tool tip.
    std::optional<std::u16string> temporary;
    // Where the launcher's thread puts that temporary, found right before
    // the packer starts; taken into temporary once the launch is done.
    std::shared_ptr<std::optional<std::u16string>> temporaryFound;
    std::u16string leftover;
    std::int64_t sizeBefore = -1;

    // The row's result, given once the file's lines are shown.
    struct Result {
        controls::RowMark mark = controls::RowMark::None;
        std::u16string tip;
        std::int64_t before = -1, after = -1;
    };
    std::optional<Result> result;
    // Its packer was ended by a Stop.
    bool packerEnded = false;
    // The run ends on this file's error: its text, for the message box
    // and the log's last line of the file.
    std::optional<std::u16string> runError;

private:
    struct Line {
        std::u16string text;
        std::uint32_t colour;
        bool packerOutput;  // lost alone when the log cannot take it
    };
    void add(Line line);
    void write(Line line);
    void takeOutputLines(std::vector<OutputLineBuffer::Line> lines);
    void notePackerError(const std::u16string& line);

    Log& log_;
    const std::int16_t mSilence;
    bool shown_ = false;
    // Lines not in the log yet, from held_[heldShown_] on.
    std::vector<Line> held_;
    std::size_t heldShown_ = 0;
    // Of its packer's output: characters shown and dropped.
    std::int64_t outputShown_ = 0;
    std::int64_t outputDropped_ = 0;
    // Joins the lines of the packer's output across its chunks.
    std::optional<OutputLineBuffer> output_;
    std::optional<std::u16string> packerError_;
    bool packerErrorNamesFile_ = false;
};

}  // namespace morvel
