#pragma once
// The window's controls as the window's logic sees them: small interfaces
// with the operations the program uses. A window toolkit implements them;
// the logic never sees the toolkit.
//
// A setter given a value the control cannot take throws morvel::Error
// 380 "Invalid property value" (source: the control's name) and leaves the
// control unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvel::controls {

inline constexpr std::int32_t kInvalidPropertyValue = 380;

struct TextBox {
    virtual ~TextBox() = default;
    virtual std::u16string text() const = 0;
    virtual void setText(const std::u16string& text) = 0;
};

// States: 0 unchecked, 1 checked, 2 grey. The user toggles between 0 and 1.
struct CheckBox {
    virtual ~CheckBox() = default;
    virtual std::int16_t value() const = 0;
    virtual void setValue(std::int16_t value) = 0;  // throws for other than 0..2
};

// A push button whose caption the program changes.
struct CommandButton {
    virtual ~CommandButton() = default;
    virtual std::u16string caption() const = 0;
    virtual void setCaption(const std::u16string& caption) = 0;
};

// One of a group; selecting one clears the others.
struct OptionButton {
    virtual ~OptionButton() = default;
    virtual bool value() const = 0;
    virtual void setValue(bool selected) = 0;
};

// Editable combo box: index -1 when no entry is selected, also after the user
// typed text that is not picked from the list.
struct ComboBox {
    virtual ~ComboBox() = default;
    virtual std::int16_t listIndex() const = 0;
    // -1 selects nothing and empties the text field; throws below -1 or
    // beyond the last entry.
    virtual void setListIndex(std::int16_t index) = 0;
    virtual std::int32_t listCount() const = 0;
    virtual std::u16string text() const = 0;
};

// What became of a row's file in the latest run that reached it, or that
// the run in progress is at it.
enum class RowMark {
    None,        // not run yet
    Done,        // the packer did what was asked
    Refused,     // the packer refused it (its exit code 1 when packing, unpacking or listing)
    Failed,      // it failed the test (exit code 1 of -t), the packer crashed, ended with an odd code or could not start
    Skipped,     // the packer did not run for it (not found, no backup, run stopped before it)
    Stopped,     // its packer was ended by Stop
    LeftAsItIs,  // the packer had nothing to do (its exit code 2: already packed, or not packed for -d/-t/-l)
    Running,     // the run in progress is at it
};

// Unsorted list of texts in which the user may select several rows.
struct ListBox {
    virtual ~ListBox() = default;
    virtual std::int32_t listCount() const = 0;
    virtual std::u16string list(std::int32_t row) const = 0;
    // The current row when it is selected, else -1.
    virtual std::int32_t listIndex() const = 0;
    // The current row, selected or not (the keyboard's place in the list);
    // -1 when there is none.
    virtual std::int32_t currentRow() const = 0;
    // Selects that row alone and makes it the current one, in view; -1
    // selects none. Throws below -1 or beyond the last row.
    virtual void setListIndex(std::int32_t row) = 0;
    // Appends rows in order with one update of the view, not one per row.
    virtual void addItems(const std::vector<std::u16string>& rows) = 0;
    // The selected rows, ascending.
    virtual std::vector<std::int32_t> selectedRows() const = 0;
    // Selects or deselects one row as the user's Ctrl+click does, leaving
    // the others; throws for a row that does not exist.
    virtual void setSelected(std::int32_t row, bool selected) = 0;
    // Removes the rows, given ascending and each once, with one update of
    // the view; the rows after them move up. Throws, removing nothing, when
    // one does not exist.
    virtual void removeItems(const std::vector<std::int32_t>& rows) = 0;
    virtual void clear() = 0;
    // The row's result, shown as a mark beside its text and as its tool
    // tip; its text stays as it is. Throws for a row that does not exist.
    virtual void setRowResult(std::int32_t row, RowMark mark, const std::u16string& toolTip) = 0;
    // One result on each of the rows first to last, with one update of the
    // view, not one per row; nothing when last is before first. Throws,
    // setting none, when the range holds a row that does not exist.
    virtual void setRowResults(std::int32_t first, std::int32_t last, RowMark mark, const std::u16string& toolTip) = 0;
    virtual RowMark rowMark(std::int32_t row) const = 0;          // None for a row that does not exist
    virtual std::u16string rowToolTip(std::int32_t row) const = 0;  // empty likewise
    // Every row back to no mark and no tool tip, with one update of the
    // view, not one per row.
    virtual void clearRowResults() = 0;
};

// Rich text with selection-based formatting. Positions and lengths count
// characters in one unit throughout: a line break is one character, so the
// length of the whole text minus a piece's length is where the piece starts.
struct RichTextBox {
    virtual ~RichTextBox() = default;
    virtual std::int64_t textLength() const = 0;  // cheap: never copies the text
    virtual std::u16string text() const = 0;      // the whole text (copies)
    virtual std::int64_t selStart() const = 0;
    virtual void setSelStart(std::int64_t position) = 0;  // also empties the selection
    virtual std::int64_t selLength() const = 0;
    virtual void setSelLength(std::int64_t length) = 0;
    virtual void setSelText(const std::u16string& text) = 0;  // replaces the selection
    virtual void setSelColor(std::uint32_t colourBgr) = 0;    // 0x00BBGGRR
    virtual void setSelAlignment(int alignment) = 0;          // 2: centred
};

// Style values as the Windows message box takes them.
inline constexpr std::uint32_t kMbCritical = 0x10;

struct MessageBox {
    virtual ~MessageBox() = default;
    // Modal: returns when the user has closed it.
    virtual void show(const std::u16string& text, const std::u16string& title, std::uint32_t style) = 0;
};

// One entry of a file dialog's list of filters: "All Files", "*". Several
// patterns are separated by ';' ("*.exe;*.dll"), as Windows takes them. A
// description may end in its patterns in brackets, as Windows dialogs show
// them; a toolkit that adds the patterns itself shows them once, its way.
struct FileFilter {
    std::u16string description;
    std::u16string pattern;
};

struct FileOpenDialog {
    virtual ~FileOpenDialog() = default;
    // Modal: the full path chosen, or empty when the user cancelled. The
    // dialog offers the filters in their order and lists by the first. It
    // opens in startFolder, or where the system chooses when that is empty.
    virtual std::u16string showOpen(const std::vector<FileFilter>& filters, const std::u16string& startFolder) = 0;
};

// The dialogs that add rows to the file list. Each opens in startFolder,
// or where the system chooses when that is empty.
struct AddFilesDialog {
    virtual ~AddFilesDialog() = default;
    // Modal: the full paths of the files chosen (one or several), in the
    // dialog's order; none when the user cancelled.
    virtual std::vector<std::u16string> chooseFiles(const std::vector<FileFilter>& filters,
                                                    const std::u16string& startFolder) = 0;
    // Modal: the full path of the folder chosen, or empty when the user
    // cancelled.
    virtual std::u16string chooseFolder(const std::u16string& startFolder) = 0;
};

struct FileSaveDialog {
    virtual ~FileSaveDialog() = default;
    // Modal: the full path to write, or empty when the user cancelled. The
    // dialog offers the filters in their order, lists by the first, starts
    // with defaultName as the name and asks before a file is replaced.
    virtual std::u16string showSave(const std::vector<FileFilter>& filters, const std::u16string& defaultName) = 0;
};

// The desktop's file manager.
struct FileManager {
    virtual ~FileManager() = default;
    // Starts it at the folder that holds file, without waiting for it: empty
    // once started, else why it could not start.
    virtual std::optional<std::u16string> showInFolder(const std::u16string& file) = 0;
};

// "Packer options…": one line of the packer's extra options, with a note
// of where they go (form::kPackerOptionsNote), OK and Cancel.
struct PackerOptionsDialog {
    virtual ~PackerOptionsDialog() = default;
    // Modal: opens with options in its line; the line as the user left it
    // at OK, nothing at Cancel.
    virtual std::optional<std::u16string> editOptions(const std::u16string& options) = 0;
};

// The system's double-click time, as the user set it: a click on the
// button that starts a run, and a second one sooner than this, are one
// double click, not a start and a Stop.
struct DoubleClickTime {
    virtual ~DoubleClickTime() = default;
    virtual std::int32_t doubleClickMs() const = 0;
};

// What the window shows of a run besides the log: its title, and the
// taskbar button or launcher entry where the desktop has one.
struct RunProgress {
    virtual ~RunProgress() = default;
    // The run has come to file `file` (counted from 1) of its `files`;
    // `failed` once a file of this run has failed.
    virtual void fileStarted(std::int32_t file, std::int32_t files, bool failed) = 0;
    // File `done` of the `files` has its result; `failed` as above, this
    // file's result included, so a run's last file shows too.
    virtual void fileDone(std::int32_t done, std::int32_t files, bool failed) = 0;
    // The run is over, however it ended; `summary` is the log's last line
    // of it, empty when the run ended before it had one.
    virtual void runOver(const std::u16string& summary) = 0;
};

struct ProgramEnd {
    virtual ~ProgramEnd() = default;
    // Ends the program at once: no further handler runs. Does not return
    // in the program; a test double may return.
    virtual void endNow() = 0;
};

}  // namespace morvel::controls
