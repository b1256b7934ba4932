#pragma once
// The main window's logic: the handlers of its events and its private
// routines. A run of the packer is an object of its own, which the Compress
// button and the Esc key reach through their handlers. It reaches its
// controls only through the control interfaces, so any window toolkit can
// host it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/log.h"
#include "app/packers_setting.h"
#include "common/error.h"

namespace morvel {

class BatchRun;
class clsConsoleCapture;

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
        controls::DoubleClickTime& doubleClickTime;
        controls::RunProgress& runProgress;
        controls::PackerOptionsDialog& packerOptions;
        controls::FileSaveDialog& cdlSaveLog;
        controls::FileManager& fileManager;
    };

    explicit frmUPXGUI(Controls controls);
    ~frmUPXGUI();

    // Event handlers. An error that no handler deals with is shown in a
    // message box with its number and description; then the program ends.
    void Form_Load();
    void Form_Unload();
    // Starts a run; during a run it is the Stop button (its caption reads
    // "Stop"): the first Stop lets the current file finish and starts no
    // further one, a second ends the packer at once. A click sooner after
    // the one that started the run than the system's double-click time is
    // the second click of a double click, not a Stop. The clicks are timed
    // by `eventTimeMs`, the time of the input event that made the click on
    // the window's event clock, in milliseconds (a 32-bit clock that may
    // wrap): a click is handled only when the window serves it, which
    // during a run's first step may be seconds after it was made. A click
    // without that time (one made by the program) is never part of a
    // double click.
    void cmdCompress_Click(std::optional<std::uint32_t> eventTimeMs = std::nullopt);
    // The Esc key: Stop during a run, nothing otherwise.
    void Form_EscapeKey();
    void cmdUPXSourceBrowse_Click();
    void lstFiles_OLEDragDrop(const std::vector<std::u16string>& fileNames);
    // The names given on the command line at start, as the system passed
    // them: made absolute from the current folder, without "." and ".."
    // parts, and then taken as dropped; a name that names nothing is named
    // in the log.
    void lstFiles_CommandLine(const std::vector<std::u16string>& names);

    // Editing the file list: the Delete and Backspace keys and the list's
    // context menu. Remove takes the selected rows, or the current row when
    // none is selected. Rows are not removed during a run, which walks the rows
    // it had at its start by their places; rows added during a run, like
    // dropped ones, wait for the next run.
    void lstFiles_RemoveSelected();
    void lstFiles_Clear();
    void lstFiles_AddFiles();   // the same intake as a drop
    void lstFiles_AddFolder();  // walked as a dropped folder, subfolders as chkSubfolders says
    // Whether the context menu's Remove and Clear list can be chosen now.
    bool canRemoveSelected() const;
    bool canClearList() const;
    // Each selected row's file back as its latest backup had it, with a
    // line for each; not during a run, which may be packing them. It can
    // be chosen when Remove can.
    void lstFiles_RestoreFromBackup();
    bool canRestoreFromBackup() const;
    // The packer options dialog; the options take effect at the next run.
    void lstFiles_PackerOptions();
    // The context menu's "Packers at once" submenu: its entries as it
    // opens, and the choice of one (an entry's setting), which applies from
    // the next run and is saved at close.
    std::vector<PackersMenuEntry> packersMenu() const;
    void lstFiles_ChoosePackers(std::int32_t setting);
    // The setting as loaded or chosen: 1 to 64, or kOnePerCore.
    std::int32_t packersSetting() const { return packers_; }
    // Opens the desktop's file manager at the current row's folder (with
    // the file selected where it can); a row whose file is gone is named in
    // the log instead. It can be chosen when there is a current row.
    void lstFiles_OpenContainingFolder();
    bool canOpenContainingFolder() const;

    // The log's context menu (Copy and Select all are the control's own).
    // Clearing is allowed during a run, which goes on writing below.
    void rtbLog_Clear();
    // Asks for a file name and writes the log there as plain UTF-8 text;
    // a failed save says why in a message box and leaves an old file as it
    // was.
    void rtbLog_SaveAs();

    // The window's only way to write to the log: appends text and a line
    // break at the end, in one colour, centred; leaves the caret at the end.
    void AddLog(std::u16string text, std::uint32_t colour) { log_.AddLog(std::move(text), colour); }

    // The run the Compress button starts and stops (app/batch_run.h).
    const BatchRun& run() const { return *run_; }
    BatchRun& run() { return *run_; }
    // For tests: the capture object of the run in progress, if any.
    std::shared_ptr<clsConsoleCapture> console() const;

private:
    template <typename Handler>
    void handle(Handler&& handler);
    // Ends the program, and first the packer of a run in progress.
    void endProgram();

    void dropIntake(const std::vector<std::u16string>& fileNames);
    void commandLineIntake(const std::vector<std::u16string>& names);
    void removeSelectedRows();
    // The selected rows, or the current row alone when none is selected.
    std::vector<std::int32_t> rowsActedOn() const;
    void clearRows();
    void addChosenFiles();
    void addChosenFolder();
    void restoreSelected();
    void editPackerOptions();
    // The folder the add dialogs open in: the one used last, while it exists.
    std::u16string addStartFolder() const;
    void openContainingFolder();
    void saveLog();
    void loadSettings();
    void loadOperation();
    void loadPackers();
    // Gives the run the packers of the setting; one per core is counted
    // afresh, as the program's affinity may have changed.
    void applyPackers();
    // Tells the user, in a message box, when the settings cannot be saved.
    void saveSettings();
    bool loadWhole(const std::u16string& key, const std::u16string& def,
                   const std::function<void(std::int16_t)>& apply);
    void loadListIndex(const std::u16string& key, controls::ComboBox& box, std::int16_t firstStart);

    std::u16string ComputerName();

    Controls c_;
    Log log_;
    std::unique_ptr<BatchRun> run_;
    std::vector<std::u16string> badSettings_;  // named in the log after the welcome lines
    std::int32_t packers_ = kDefaultPackers;
    std::optional<std::uint32_t> runClicked_;  // the event time of the click that started the latest run
    std::u16string lastAddFolder_;  // of the files or the folder added last through a dialog; not saved
};

}  // namespace morvel
