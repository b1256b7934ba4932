#pragma once
// The window's controls without any window toolkit, for the logic tests and
// the fuzzers, which drive the window's logic by the thousand. They keep the
// contracts of app/controls.h, down to the error a setter raises for a value
// its control cannot take; the conformance suite (control_contracts.h) holds
// them to that as it holds the toolkits' adapters.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_run.h"
#include "app/frmUPXGUI.h"
#include "app/controls.h"
#include "app/form_table.h"
#include "common/error.h"
#include "window_doubles.h"

namespace morvel::testing {

[[noreturn]] inline void refuse(const char16_t* control) {
    throw Error(controls::kInvalidPropertyValue, control, u"Invalid property value");
}

struct FakeTextBox final : controls::TextBox {
    std::u16string value;
    std::u16string text() const override { return value; }
    void setText(const std::u16string& t) override { value = t; }
};

struct FakeCheckBox final : controls::CheckBox {
    explicit FakeCheckBox(const char16_t* name) : name(name) {}
    const char16_t* name;
    std::int16_t state = 0;
    std::int16_t value() const override { return state; }
    void setValue(std::int16_t v) override {
        if (v < 0 || v > 2) refuse(name);
        state = v;
    }
};

struct FakeCommandButton final : controls::CommandButton {
    std::u16string value;
    std::u16string caption() const override { return value; }
    void setCaption(const std::u16string& c) override { value = c; }
};

// One of a group of four: selecting one clears the others.
struct FakeOptionButton final : controls::OptionButton {
    std::vector<FakeOptionButton*>* group = nullptr;
    bool selected = false;
    bool value() const override { return selected; }
    void setValue(bool s) override {
        if (s && group) {
            for (FakeOptionButton* other : *group) other->selected = false;
        }
        selected = s;
    }
};

struct FakeComboBox final : controls::ComboBox {
    FakeComboBox(const char16_t* name, std::vector<std::u16string> entries) : name(name), entries(std::move(entries)) {}
    const char16_t* name;
    std::vector<std::u16string> entries;
    std::int16_t index = -1;
    std::u16string field;  // the text field
    std::int16_t listIndex() const override { return index; }
    void setListIndex(std::int16_t i) override {
        if (i < -1 || i >= static_cast<std::int32_t>(entries.size())) refuse(name);
        index = i;
        field = i < 0 ? u"" : entries[static_cast<std::size_t>(i)];
    }
    std::int32_t listCount() const override { return static_cast<std::int32_t>(entries.size()); }
    std::u16string text() const override { return field; }
    // The user types keys at the end of the field ('\b' is Backspace):
    // typed text is never taken for an entry.
    void type(std::u16string_view keys) {
        for (char16_t k : keys) {
            if (k != u'\b') field += k;
            else if (!field.empty()) field.pop_back();
        }
        index = -1;
    }
};

struct FakeListBox final : controls::ListBox {
    std::vector<std::u16string> rows;
    std::vector<bool> selected;  // per row
    std::int32_t current = -1;
    std::int32_t listCount() const override { return static_cast<std::int32_t>(rows.size()); }
    std::u16string list(std::int32_t row) const override {
        return row >= 0 && row < listCount() ? rows[static_cast<std::size_t>(row)] : u"";
    }
    std::int32_t listIndex() const override {
        return current >= 0 && selected[static_cast<std::size_t>(current)] ? current : -1;
    }
    std::int32_t currentRow() const override { return current; }
    void setListIndex(std::int32_t row) override {
        if (row < -1 || row >= listCount()) refuse(u"lstFiles");
        std::fill(selected.begin(), selected.end(), false);
        current = row;
        if (row >= 0) selected[static_cast<std::size_t>(row)] = true;
    }
    void addItems(const std::vector<std::u16string>& r) override {
        rows.insert(rows.end(), r.begin(), r.end());
        selected.resize(rows.size(), false);
    }
    std::vector<std::int32_t> selectedRows() const override {
        std::vector<std::int32_t> out;
        for (std::size_t i = 0; i < selected.size(); ++i) {
            if (selected[i]) out.push_back(static_cast<std::int32_t>(i));
        }
        return out;
    }
    void setSelected(std::int32_t row, bool s) override {
        if (row < 0 || row >= listCount()) refuse(u"lstFiles");
        selected[static_cast<std::size_t>(row)] = s;
        current = row;
    }
    void removeItems(const std::vector<std::int32_t>& remove) override {
        for (std::size_t i = 0; i < remove.size(); ++i) {
            if (remove[i] < 0 || remove[i] >= listCount() || (i > 0 && remove[i] <= remove[i - 1])) refuse(u"lstFiles");
        }
        for (auto it = remove.rbegin(); it != remove.rend(); ++it) {
            rows.erase(rows.begin() + *it);
            selected.erase(selected.begin() + *it);
            if (static_cast<std::size_t>(*it) < results.size()) results.erase(results.begin() + *it);
            // As in the real lists, the row after a removed current row
            // becomes current, or the one before when it was the last.
            if (current > *it || current == listCount()) --current;
        }
    }
    void clear() override {
        rows.clear();
        selected.clear();
        results.clear();
        current = -1;
    }
    struct Result {
        controls::RowMark mark = controls::RowMark::None;
        std::u16string toolTip;
    };
    std::vector<Result> results;  // by row, as far as any was set
    // Calls that set or clear results: each is one update of a real view.
    int resultUpdates = 0;
    void setRowResult(std::int32_t row, controls::RowMark mark, const std::u16string& tip) override {
        if (row < 0 || row >= listCount()) refuse(u"lstFiles");
        ++resultUpdates;
        if (results.size() <= static_cast<std::size_t>(row)) results.resize(static_cast<std::size_t>(row) + 1);
        results[static_cast<std::size_t>(row)] = {mark, tip};
    }
    void setRowResults(std::int32_t first, std::int32_t last, controls::RowMark mark, const std::u16string& tip) override {
        if (last < first) return;
        if (first < 0 || last >= listCount()) refuse(u"lstFiles");
        ++resultUpdates;
        if (results.size() <= static_cast<std::size_t>(last)) results.resize(static_cast<std::size_t>(last) + 1);
        std::fill(results.begin() + first, results.begin() + last + 1, Result{mark, tip});
    }
    controls::RowMark rowMark(std::int32_t row) const override {
        return row >= 0 && static_cast<std::size_t>(row) < results.size() ? results[static_cast<std::size_t>(row)].mark
                                                                          : controls::RowMark::None;
    }
    std::u16string rowToolTip(std::int32_t row) const override {
        return row >= 0 && static_cast<std::size_t>(row) < results.size()
                   ? results[static_cast<std::size_t>(row)].toolTip
                   : u"";
    }
    int resultClears = 0;  // calls of clearRowResults
    void clearRowResults() override {
        ++resultClears;
        ++resultUpdates;
        results.clear();
    }
};

// Text with a colour per character and an alignment per paragraph. Any
// line break (CR LF, a lone CR or LF) is one character, '\n', as in the
// real log.
struct FakeRichTextBox final : controls::RichTextBox {
    std::u16string all;
    std::vector<std::uint32_t> colours;  // per character of all
    std::vector<int> alignments;         // per character: its paragraph's
    std::int64_t start = 0, length = 0;
    std::int64_t textLength() const override { return static_cast<std::int64_t>(all.size()); }
    std::u16string text() const override { return all; }
    std::int64_t selStart() const override { return start; }
    void setSelStart(std::int64_t p) override {
        if (p < 0) refuse(u"rtbLog");
        start = std::min(p, textLength());
        length = 0;
    }
    std::int64_t selLength() const override { return length; }
    void setSelLength(std::int64_t n) override {
        if (n < 0) refuse(u"rtbLog");
        length = std::min(n, textLength() - start);
    }
    void setSelText(const std::u16string& t) override {
        std::u16string piece;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') continue;
            piece += t[i] == u'\r' ? u'\n' : t[i];
        }
        const auto from = static_cast<std::size_t>(start), n = static_cast<std::size_t>(length);
        const std::uint32_t colour = from > 0 ? colours[from - 1] : 0;
        all.replace(from, n, piece);
        colours.erase(colours.begin() + static_cast<std::ptrdiff_t>(from),
                      colours.begin() + static_cast<std::ptrdiff_t>(from + n));
        colours.insert(colours.begin() + static_cast<std::ptrdiff_t>(from), piece.size(), colour);
        alignments.erase(alignments.begin() + static_cast<std::ptrdiff_t>(from),
                         alignments.begin() + static_cast<std::ptrdiff_t>(from + n));
        alignments.insert(alignments.begin() + static_cast<std::ptrdiff_t>(from), piece.size(), 0);
        start += static_cast<std::int64_t>(piece.size());
        length = 0;
    }
    void setSelColor(std::uint32_t colour) override {
        std::fill_n(colours.begin() + static_cast<std::ptrdiff_t>(start), static_cast<std::size_t>(length), colour);
    }
    // Every paragraph the selection touches, whole.
    void setSelAlignment(int alignment) override {
        if (alignment < 0 || alignment > 2) refuse(u"rtbLog");
        std::size_t from = static_cast<std::size_t>(start);
        while (from > 0 && all[from - 1] != u'\n') --from;
        const std::size_t last = static_cast<std::size_t>(length > 0 ? start + length - 1 : start);
        std::size_t to = all.find(u'\n', last);
        to = to == std::u16string::npos ? all.size() : to + 1;
        std::fill(alignments.begin() + static_cast<std::ptrdiff_t>(from),
                  alignments.begin() + static_cast<std::ptrdiff_t>(to), alignment);
    }
};

struct FakeMessageBox final : controls::MessageBox {
    struct Shown {
        std::u16string text, title;
        std::uint32_t style;
    };
    std::vector<Shown> boxes;
    std::vector<std::u16string> shown;  // the texts alone
    void show(const std::u16string& text, const std::u16string& title, std::uint32_t style) override {
        boxes.push_back({text, title, style});
        shown.push_back(text);
    }
};

struct FakeFileOpenDialog final : controls::FileOpenDialog {
    std::u16string answer;
    std::vector<std::u16string> filters;       // filterText() per dialog shown
    std::vector<std::u16string> startFolders;  // per dialog shown
    std::u16string showOpen(const std::vector<controls::FileFilter>& f, const std::u16string& startFolder) override {
        filters.push_back(filterText(f));
        startFolders.push_back(startFolder);
        return answer;
    }
};

struct FakeAddFilesDialog final : controls::AddFilesDialog {
    std::vector<std::u16string> files;  // the answer of chooseFiles
    std::u16string folder;              // the answer of chooseFolder
    std::vector<std::u16string> filters;
    int foldersAsked = 0;
    std::vector<std::u16string> startFolders;  // per dialog shown, files and folder alike
    std::vector<std::u16string> chooseFiles(const std::vector<controls::FileFilter>& f,
                                            const std::u16string& startFolder) override {
        filters.push_back(filterText(f));
        startFolders.push_back(startFolder);
        return files;
    }
    std::u16string chooseFolder(const std::u16string& startFolder) override {
        ++foldersAsked;
        startFolders.push_back(startFolder);
        return folder;
    }
};

// Answers with answer (nothing: Cancel) and keeps what each dialog opened
// with.
struct FakePackerOptionsDialog final : controls::PackerOptionsDialog {
    std::optional<std::u16string> answer;
    std::vector<std::u16string> opened;
    std::optional<std::u16string> editOptions(const std::u16string& options) override {
        opened.push_back(options);
        return answer;
    }
};

struct FakeFileSaveDialog final : controls::FileSaveDialog {
    std::u16string answer;
    std::vector<std::u16string> filters;       // filterText() per dialog shown
    std::vector<std::u16string> defaultNames;  // per dialog shown
    std::u16string showSave(const std::vector<controls::FileFilter>& f, const std::u16string& defaultName) override {
        filters.push_back(filterText(f));
        defaultNames.push_back(defaultName);
        return answer;
    }
};

// Records the files it was asked to show; fails with failure when set.
struct FakeFileManager final : controls::FileManager {
    std::vector<std::u16string> shown;
    std::optional<std::u16string> failure;
    std::optional<std::u16string> showInFolder(const std::u16string& file) override {
        shown.push_back(file);
        return failure;
    }
};

// Returns, unlike the real end: the test sees what happened up to it.
struct FakeProgramEnd final : controls::ProgramEnd {
    int ends = 0;
    std::function<void()> onEnd;  // runs where the program would have ended
    void endNow() override {
        ++ends;
        if (onEnd) onEnd();
    }
};

// A double-click time of 0 unless a test sets one: every click during a
// run is a Stop, however soon it comes.
struct FakeDoubleClickTime final : controls::DoubleClickTime {
    std::int32_t ms = 0;
    std::int32_t doubleClickMs() const override { return ms; }
};

// Every call, in order: a file as "k of n" as it starts and "done k of n"
// once it has its result, with a trailing "!" once a file has failed, the
// run's end as "over".
struct FakeRunProgress final : controls::RunProgress {
    std::vector<std::string> calls;
    void fileStarted(std::int32_t file, std::int32_t files, bool failed) override {
        calls.push_back(std::to_string(file) + " of " + std::to_string(files) + (failed ? "!" : ""));
    }
    void fileDone(std::int32_t done, std::int32_t files, bool failed) override {
        calls.push_back("done " + std::to_string(done) + " of " + std::to_string(files) + (failed ? "!" : ""));
    }
    void runOver(const std::u16string& summary) override {
        calls.push_back("over");
        summaries.push_back(summary);
    }
    std::vector<std::u16string> summaries;  // what each runOver was given
};

template <std::size_t N>
std::vector<std::u16string> entries(const std::array<std::u16string_view, N>& list) {
    return {list.begin(), list.end()};
}

// The window's logic over fake controls, each reachable by its name.
struct FakeWindow {
    FakeListBox lstFiles;
    FakeTextBox txtUPXSource;
    FakeCheckBox chkSubfolders{u"chkSubfolders"}, chkPortable{u"chkPortable"}, chkBackups{u"chkBackups"};
    FakeOptionButton optCompress, optTest, optDecompress, optList;
    std::vector<FakeOptionButton*> options{&optCompress, &optTest, &optDecompress, &optList};
    FakeComboBox cboCompression{u"cboCompression", entries(form::kCompressionEntries)};
    FakeComboBox cboSilence{u"cboSilence", entries(form::kSilenceEntries)};
    FakeRichTextBox rtbLog;
    FakeCommandButton cmdCompress;
    FakeFileOpenDialog cdlUPX;
    FakeMessageBox messageBox;
    FakeProgramEnd programEnd;
    FakeAddFilesDialog cdlAddFiles;
    FakeDoubleClickTime doubleClickTime;
    FakeRunProgress runProgress;
    FakePackerOptionsDialog packerOptions;
    FakeFileSaveDialog cdlSaveLog;
    FakeFileManager fileManager;
    frmUPXGUI frm{frmUPXGUI::Controls{lstFiles, txtUPXSource, chkSubfolders, chkPortable, chkBackups, optCompress,
                                      optTest, optDecompress, optList, cboCompression, cboSilence, rtbLog, cmdCompress,
                                      cdlUPX, messageBox, programEnd, cdlAddFiles, doubleClickTime, runProgress,
                                      packerOptions, cdlSaveLog, fileManager}};

    // The run's clock: it moves on by clockStep each time the run reads it,
    // so a run's time is whatever a test makes it (none unless told).
    std::chrono::steady_clock::time_point clockNow{};
    std::chrono::steady_clock::duration clockStep{};

    FakeWindow() {
        for (FakeOptionButton* o : options) o->group = &options;
        optCompress.selected = true;
        cmdCompress.value = u"Compress";
        frm.run().setClock([this] { return clockNow += clockStep; });
    }
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;
};

}  // namespace morvel::testing
