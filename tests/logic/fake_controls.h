#pragma once
// The window's controls without any window toolkit, for tests and fuzzers
// that drive the window's logic (settings load and save, say) by the
// thousand. They keep the contracts of platform/controls.h, down to the
// error a setter raises for a value its control cannot take.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frmUPXGUI.h"
#include "app/controls.h"
#include "common/error.h"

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
    std::int16_t listIndex() const override { return index; }
    void setListIndex(std::int16_t i) override {
        if (i < -1 || i >= static_cast<std::int32_t>(entries.size())) refuse(name);
        index = i;
    }
    std::int32_t listCount() const override { return static_cast<std::int32_t>(entries.size()); }
    std::u16string text() const override { return index < 0 ? u"" : entries[static_cast<std::size_t>(index)]; }
};

struct FakeListBox final : controls::ListBox {
    std::vector<std::u16string> rows;
    std::int32_t index = -1;
    std::int32_t listCount() const override { return static_cast<std::int32_t>(rows.size()); }
    std::u16string list(std::int32_t row) const override {
        return row >= 0 && row < listCount() ? rows[static_cast<std::size_t>(row)] : u"";
    }
    std::int32_t listIndex() const override { return index; }
    void setListIndex(std::int32_t row) override {
        if (row < -1 || row >= listCount()) refuse(u"lstFiles");
        index = row;
    }
    void addItems(const std::vector<std::u16string>& r) override { rows.insert(rows.end(), r.begin(), r.end()); }
};

// Plain text only; a CR LF pair is one line break, as in the real log.
struct FakeRichTextBox final : controls::RichTextBox {
    std::u16string all;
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
            piece += t[i];
        }
        all.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), piece);
        start += static_cast<std::int64_t>(piece.size());
        length = 0;
    }
    void setSelColor(std::uint32_t) override {}
    void setSelAlignment(int alignment) override {
        if (alignment < 0 || alignment > 2) refuse(u"rtbLog");
    }
};

struct FakeMessageBox final : controls::MessageBox {
    std::vector<std::u16string> shown;
    void show(const std::u16string& text, const std::u16string&, std::uint32_t) override { shown.push_back(text); }
};

struct FakeFileOpenDialog final : controls::FileOpenDialog {
    std::u16string answer;
    std::u16string showOpen(const std::u16string&, const std::u16string&) override { return answer; }
};

struct FakeProgramEnd final : controls::ProgramEnd {
    int ends = 0;
    void endNow() override { ++ends; }
};

// The window's logic over fake controls, each reachable by its name.
struct FakeWindow {
    FakeListBox lstFiles;
    FakeTextBox txtUPXSource;
    FakeCheckBox chkSubfolders{u"chkSubfolders"}, chkPortable{u"chkPortable"}, chkBackups{u"chkBackups"};
    FakeOptionButton optCompress, optTest, optDecompress, optList;
    std::vector<FakeOptionButton*> options{&optCompress, &optTest, &optDecompress, &optList};
    FakeComboBox cboCompression{u"cboCompression", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"Best",
                                                    u"Brute (very slow!)"}};
    FakeComboBox cboSilence{u"cboSilence", {u"None (display all output)", u"Warning (Silence warnings)",
                                            u"Error (Silence errors)", u"Output (Silence all output)"}};
    FakeRichTextBox rtbLog;
    FakeFileOpenDialog cdlUPX;
    FakeMessageBox messageBox;
    FakeProgramEnd programEnd;
    frmUPXGUI frm{frmUPXGUI::Controls{lstFiles, txtUPXSource, chkSubfolders, chkPortable, chkBackups, optCompress,
                                      optTest, optDecompress, optList, cboCompression, cboSilence, rtbLog, cdlUPX,
                                      messageBox, programEnd}};

    FakeWindow() {
        for (FakeOptionButton* o : options) o->group = &options;
        optCompress.selected = true;
    }
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;
};

}  // namespace morvel::testing
