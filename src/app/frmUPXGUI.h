#pragma once
// The main window's logic: the handlers of its events and its private
// routines. It reaches its controls only through the control interfaces, so
// any window toolkit can host it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/output_lines.h"
#include "common/error.h"

namespace morvel {

class clsConsoleCapture;
class RunSummary;

// Log colours, 0x00BBGGRR.
inline constexpr std::uint32_t clrWhite = 0xFFFFFF;
inline constexpr std::uint32_t clrGreen = 0x00A700;
inline constexpr std::uint32_t clrRed = 0x0000D2;

class frmUPXGUI {
public:
    struct Controls {
        controls::ListBox& lstFiles;
        controls::TextBox& txtUPXSource;
        controls::CheckBox& chkSubfolders;
        controls::CheckBox& chkPortable;
        controls::CheckBox& chkBackups;
        controls::OptionButton& optCompress;
        controls::OptionButton& optTest;
        controls::OptionButton& optDecompress;
        controls::OptionButton& optList;
        controls::ComboBox& cboCompression;
        controls::ComboBox& cboSilence;
        controls::RichTextBox& rtbLog;
        controls::CommandButton& cmdCompress;
        controls::FileOpenDialog& cdlUPX;
        controls::MessageBox& messageBox;
        controls::ProgramEnd& programEnd;
        controls::AddFilesDialog& cdlAddFiles;
    };

    explicit frmUPXGUI(Controls controls);
    ~frmUPXGUI();

    // Event handlers. An error that no handler deals with is shown in a
    // message box with its number and description; then the program ends.
    void Form_Load();
    void Form_Unload();
    // Starts a run; during a run it is the Stop button (its caption reads
    // "Stop"): the first Stop lets the current file finish and starts no
    // further one, a second ends the packer at once.
    void cmdCompress_Click();
    // The Esc key: Stop during a run, nothing otherwise.
    void Form_EscapeKey();
    void cmdUPXSourceBrowse_Click();
    void lstFiles_OLEDragDrop(const std::vector<std::u16string>& fileNames);

    // Editing the file list: the Delete and Backspace keys and the list's
    // context menu. Rows are not removed during a run, which walks the rows
    // it had at its start by their places; rows added during a run, like
    // dropped ones, wait for the next run.
    void lstFiles_RemoveSelected();
    void lstFiles_Clear();
    void lstFiles_AddFiles();   // the same intake as a drop
    void lstFiles_AddFolder();  // walked as a dropped folder, subfolders as chkSubfolders says
    // Whether the context menu's Remove and Clear list can be chosen now.
    bool canRemoveSelected() const;
    bool canClearList() const;

    // The window's only way to write to the log: appends text and a line
    // break at the end, in one colour, centred; leaves the caret at the end.
    void AddLog(std::u16string text, std::uint32_t colour);

    // The most of one packer run's output that the log shows, in
    // characters. A packer's report takes a few hundred; one gone wild
    // could otherwise fill the memory through the log. The rest is read
    // and dropped, and a red line says how much.
    static constexpr std::int64_t kOutputShownPerRun = 1 << 20;

    // For tests: the capture object of the run in progress, if any.
    const std::shared_ptr<clsConsoleCapture>& console() const { return Console; }

private:
    template <typename Handler>
    void handle(Handler&& handler);
    static std::u16string errorText(const Error& e);
    // Ends the program, and first the packer of a run in progress.
    void endProgram();

    void batchRun();
    // What one run's files share; how one file's turn ended for the run.
    struct BatchPlan;
    enum class FileEnd { Next, PackerEnded, RunEnded };
    // One listed file's turn in the run: its checks, its backup copy, the
    // packer and the row's result.
    FileEnd runFile(std::int32_t row, const std::u16string& name, const BatchPlan& plan, RunSummary& summary);
    // A row's result, as a mark and a tool tip, and its part in the summary.
    void rowResult(RunSummary& summary, std::int32_t row, controls::RowMark mark, const std::u16string& tip,
                   std::int64_t before = -1, std::int64_t after = -1);
    // The rows from "from" on that the run never reached.
    void notReached(RunSummary& summary, std::int32_t from, std::int32_t last, const std::u16string& why);
    void stopRun();
    // The lines that end a stopped run: which file, how many were left.
    void logStop(const std::u16string& name, bool packerEnded, std::int32_t left);
    // The backup copy of one file, and its line in the log; the reason
    // when there is none and the file must not be packed.
    std::optional<std::u16string> backUp(const std::u16string& name);
    void dropIntake(const std::vector<std::u16string>& fileNames);
    void removeSelectedRows();
    void clearRows();
    void addChosenFiles();
    void addChosenFolder();
    void loadSettings();
    void loadOperation();
    // Tells the user, in a message box, when the settings cannot be saved.
    void saveSettings();
    bool loadWhole(const std::u16string& key, const std::u16string& def,
                   const std::function<void(std::int16_t)>& apply);

    void Console_ReadProcess(std::u16string& readData);
    // The end of one packer run's output: its unfinished last line shown.
    void finishOutput();
    void showOutputLines(std::vector<OutputLineBuffer::Line> lines);
    std::u16string ComputerName();

    // Members the window's design names (Console, mSilence) keep those
    // names; the others end in an underscore.
    Controls c_;
    std::shared_ptr<clsConsoleCapture> Console;
    std::int16_t mSilence = 0;
    // Of the packer run in progress: characters shown and dropped.
    std::int64_t outputShown_ = 0;
    std::int64_t outputDropped_ = 0;
    // Joins the lines of the packer run in progress across its chunks.
    std::optional<OutputLineBuffer> output_;
    // Stops asked for in the run in progress: 1 finishes the current file,
    // 2 or more have ended its packer.
    int stops_ = 0;
    std::vector<std::u16string> badSettings_;  // named in the log after the welcome lines
};

}  // namespace morvel
