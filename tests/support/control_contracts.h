#pragma once
// The contracts of the control interfaces (app/controls.h), one typed suite
// that every implementation runs: the fakes of the logic tests, the Qt
// adapters and the Win32 adapters. A toolkit joins with a type T that
//   T()                                  makes a window with its controls;
//   const frmUPXGUI::Controls& controls();
//   void type(controls::ComboBox&, std::u16string_view keys);
//                                        types keys at the end of the combo's
//                                        field as the user does ('\b' is
//                                        Backspace);
//   std::uint32_t colourAt(std::int64_t position);  // 0x00BBGGRR, of the
//                                        log's character there;
//   bool centredAt(std::int64_t position);          // its paragraph's;
// and instantiates the suite:
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, ControlContracts, ::testing::Types<T>);
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/frmUPXGUI.h"

namespace morvel::testing {

// The setter's refusal: error 380 with the control's name as its source.
inline ::testing::AssertionResult refusesWith(const std::function<void()>& set, const std::u16string& control) {
    try {
        set();
    } catch (const Error& e) {
        if (e.number() == controls::kInvalidPropertyValue && e.source() == control &&
            e.description() == u"Invalid property value")
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "error " << e.number() << " from "
                                             << std::string(e.source().begin(), e.source().end());
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

template <typename T>
class ControlContracts : public ::testing::Test {
protected:
    ControlContracts() : toolkit(std::make_unique<T>()) {}
    const frmUPXGUI::Controls& c() { return toolkit->controls(); }
    std::unique_ptr<T> toolkit;
};

TYPED_TEST_SUITE_P(ControlContracts);

// Each state reads back as set, from any state before.
TYPED_TEST_P(ControlContracts, CheckBoxTakesItsThreeStates) {
    for (controls::CheckBox* box : {&this->c().chkSubfolders, &this->c().chkPortable, &this->c().chkBackups}) {
        for (std::int16_t before : {0, 1, 2}) {
            for (std::int16_t value : {0, 1, 2}) {
                box->setValue(before);
                box->setValue(value);
                EXPECT_EQ(box->value(), value) << "from " << before;
            }
        }
    }
}

TYPED_TEST_P(ControlContracts, RefusedValueRaises380AndChangesNothing) {
    const frmUPXGUI::Controls& c = this->c();
    struct CheckCase {
        controls::CheckBox& box;
        const char16_t* name;
    };
    for (const CheckCase& k : {CheckCase{c.chkSubfolders, u"chkSubfolders"}, CheckCase{c.chkPortable, u"chkPortable"},
                               CheckCase{c.chkBackups, u"chkBackups"}}) {
        for (std::int16_t before : {0, 1, 2}) {
            for (std::int16_t value : {3, -1, 32767, -32768}) {
                SCOPED_TRACE(value);
                k.box.setValue(before);
                EXPECT_TRUE(refusesWith([&] { k.box.setValue(value); }, k.name));
                EXPECT_EQ(k.box.value(), before);
            }
        }
    }
    struct ComboCase {
        controls::ComboBox& box;
        const char16_t* name;
        std::int16_t refused;
    };
    for (const ComboCase& k :
         {ComboCase{c.cboCompression, u"cboCompression", 11}, ComboCase{c.cboCompression, u"cboCompression", -2},
          ComboCase{c.cboSilence, u"cboSilence", 4}, ComboCase{c.cboSilence, u"cboSilence", -2},
          ComboCase{c.cboSilence, u"cboSilence", 32767}}) {
        SCOPED_TRACE(k.refused);
        k.box.setListIndex(1);
        const std::u16string text = k.box.text();
        EXPECT_TRUE(refusesWith([&] { k.box.setListIndex(k.refused); }, k.name));
        EXPECT_EQ(k.box.listIndex(), 1);
        EXPECT_EQ(k.box.text(), text);
    }
    struct ListCase {
        std::int32_t rows, refused;
    };
    for (const ListCase& k : {ListCase{0, 0}, ListCase{3, 3}, ListCase{3, -2}}) {
        SCOPED_TRACE(k.refused);
        this->toolkit = std::make_unique<TypeParam>();
        controls::ListBox& list = this->c().lstFiles;
        list.addItems(std::vector<std::u16string>(static_cast<std::size_t>(k.rows), u"x"));
        const std::int32_t before = k.rows > 0 ? 1 : -1;
        list.setListIndex(before);
        EXPECT_TRUE(refusesWith([&] { list.setListIndex(k.refused); }, u"lstFiles"));
        EXPECT_EQ(list.listIndex(), before);
        EXPECT_EQ(list.listCount(), k.rows);
    }
    controls::RichTextBox& log = this->c().rtbLog;
    log.setSelText(u"some text\r\n");
    log.setSelStart(2);
    log.setSelLength(3);
    for (const auto& set : std::vector<std::function<void()>>{[&] { log.setSelStart(-1); },
                                                              [&] { log.setSelLength(-1); },
                                                              [&] { log.setSelAlignment(3); },
                                                              [&] { log.setSelAlignment(-1); }}) {
        EXPECT_TRUE(refusesWith(set, u"rtbLog"));
        EXPECT_EQ(log.selStart(), 2);
        EXPECT_EQ(log.selLength(), 3);
    }
    EXPECT_FALSE(this->toolkit->centredAt(0)) << "a refused alignment was applied";
}

// Selecting one option clears the others; the program may also clear the
// selected one, and clearing another changes nothing.
TYPED_TEST_P(ControlContracts, OneOptionOfTheGroup) {
    const frmUPXGUI::Controls& c = this->c();
    const std::vector<controls::OptionButton*> all = {&c.optCompress, &c.optTest, &c.optDecompress, &c.optList};
    auto selected = [&] {
        std::string s;
        for (std::size_t i = 0; i < all.size(); ++i) s += all[i]->value() ? "CTDL"[i] : '-';
        return s;
    };
    EXPECT_EQ(selected(), "C---") << "as created";
    c.optList.setValue(true);
    EXPECT_EQ(selected(), "---L");
    c.optTest.setValue(true);
    EXPECT_EQ(selected(), "-T--");
    c.optTest.setValue(false);
    EXPECT_EQ(selected(), "----");
    c.optDecompress.setValue(true);
    EXPECT_EQ(selected(), "--D-");
    c.optCompress.setValue(false);
    EXPECT_EQ(selected(), "--D-");
}

TYPED_TEST_P(ControlContracts, ComboListIndexAndText) {
    const frmUPXGUI::Controls& c = this->c();
    EXPECT_EQ(c.cboCompression.listIndex(), -1) << "as created";
    EXPECT_EQ(c.cboCompression.text(), u"");
    EXPECT_EQ(c.cboCompression.listCount(), 11);
    EXPECT_EQ(c.cboSilence.listCount(), 4);
    struct IndexCase {
        controls::ComboBox& box;
        std::int16_t index;
        const char16_t* text;
    };
    for (const IndexCase& k : {IndexCase{c.cboCompression, 0, u"1"}, IndexCase{c.cboCompression, 9, u"Best"},
                               IndexCase{c.cboCompression, 10, u"Brute (very slow!)"},
                               IndexCase{c.cboCompression, -1, u""},
                               IndexCase{c.cboSilence, 3, u"Output (Silence all output)"},
                               IndexCase{c.cboSilence, 0, u"None (display all output)"}}) {
        SCOPED_TRACE(k.index);
        k.box.setListIndex(k.index);
        EXPECT_EQ(k.box.listIndex(), k.index);
        EXPECT_EQ(k.box.text(), k.text);
    }
}

// Typed text is never taken for an entry, not even text that reads like
// one: the index is -1 and the text is what was typed.
TYPED_TEST_P(ControlContracts, TypedComboTextLeavesNoEntrySelected) {
    const frmUPXGUI::Controls& c = this->c();
    struct TypeCase {
        const char* name;
        controls::ComboBox& box;
        std::int16_t before;
        std::u16string keys;
        std::u16string text;
    };
    const TypeCase cases[] = {
        {"new text over an entry", c.cboCompression, 4, u"x", u"5x"},
        {"text that reads like an entry", c.cboCompression, 9, u"\b\b\b\b3", u"3"},
        {"prefix of an entry", c.cboCompression, -1, u"Be", u"Be"},
        {"other case of an entry", c.cboCompression, 0, u"\bbest", u"best"},
        {"silence, empty before", c.cboSilence, -1, u"None", u"None"},
        {"silence, entry before", c.cboSilence, 2, u" more", u"Error (Silence errors) more"},
    };
    for (const TypeCase& k : cases) {
        SCOPED_TRACE(k.name);
        k.box.setListIndex(k.before);
        this->toolkit->type(k.box, k.keys);
        EXPECT_EQ(k.box.listIndex(), -1);
        EXPECT_EQ(k.box.text(), k.text);
        EXPECT_EQ(k.box.listCount(), &k.box == &c.cboSilence ? 4 : 11) << "typed text was added to the list";
        k.box.setListIndex(-1);
        EXPECT_EQ(k.box.text(), u"") << "-1 empties the field";
    }
}

// Rows keep the order they were added in (no sorting), doubles included;
// the selected row is the one set.
TYPED_TEST_P(ControlContracts, ListKeepsRowsInOrderWithOneSelected) {
    controls::ListBox& list = this->c().lstFiles;
    EXPECT_EQ(list.listIndex(), -1);
    list.addItems({u"/b/zeta", u"C:\\a.exe"});
    list.addItems({});
    list.addItems({u"D:\\\u00e9t\u00e9\\m.dll", u"/c/\xFFFD\U0001F600", u"C:\\a.exe"});
    ASSERT_EQ(list.listCount(), 5);
    const std::vector<std::u16string> expected = {u"/b/zeta", u"C:\\a.exe", u"D:\\\u00e9t\u00e9\\m.dll",
                                                  u"/c/\xFFFD\U0001F600", u"C:\\a.exe"};
    for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(list.list(i), expected[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list.listIndex(), -1);
    list.setListIndex(3);
    EXPECT_EQ(list.listIndex(), 3);
    list.setListIndex(-1);
    EXPECT_EQ(list.listIndex(), -1);
}

// The current row (the keyboard's place) is the row last set or clicked,
// selected or not; listIndex names it only while it is selected.
TYPED_TEST_P(ControlContracts, ListCurrentRowNeedNotBeSelected) {
    controls::ListBox& list = this->c().lstFiles;
    EXPECT_EQ(list.currentRow(), -1) << "an empty list";
    list.addItems({u"r0", u"r1", u"r2", u"r3"});
    list.setListIndex(2);
    EXPECT_EQ(list.currentRow(), 2);
    list.setSelected(1, true);
    EXPECT_EQ(list.currentRow(), 1);
    list.setSelected(1, false);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(list.selectedRows(), std::vector<std::int32_t>{2});

    // Removing the current row makes the next one current, or the one
    // before when it was the last; removing rows above moves it up.
    list.removeItems({1});
    EXPECT_EQ(list.currentRow(), 1) << "r2 follows the removed r1";
    list.setSelected(2, false);
    list.removeItems({2});
    EXPECT_EQ(list.currentRow(), 1) << "the last row removed: r2 before it";
    list.removeItems({0});
    EXPECT_EQ(list.currentRow(), 0) << "a row above removed";
    ASSERT_EQ(list.list(0), u"r2");
    list.clear();
    EXPECT_EQ(list.currentRow(), -1);
}

// Several rows selected at once, as Ctrl+click does; setListIndex selects
// one alone; removed rows take their selection with them and the rows after
// move up; a refused removal removes nothing.
TYPED_TEST_P(ControlContracts, ListSelectsSeveralRowsAndRemovesThem) {
    controls::ListBox& list = this->c().lstFiles;
    list.addItems({u"r0", u"r1", u"r2", u"r3", u"r4"});
    EXPECT_TRUE(list.selectedRows().empty());
    list.setSelected(1, true);
    list.setSelected(3, true);
    list.setSelected(4, true);
    list.setSelected(4, false);
    EXPECT_EQ(list.selectedRows(), (std::vector<std::int32_t>{1, 3}));
    list.setListIndex(2);
    EXPECT_EQ(list.selectedRows(), std::vector<std::int32_t>{2});
    EXPECT_EQ(list.listIndex(), 2);

    list.setListIndex(-1);
    list.setSelected(1, true);
    list.setSelected(3, true);
    for (const std::vector<std::int32_t>& refused :
         {std::vector<std::int32_t>{5}, {-1}, {0, 5}, {2, 1}, {1, 1}}) {
        EXPECT_TRUE(refusesWith([&] { list.removeItems(refused); }, u"lstFiles"));
    }
    for (std::int32_t row : {-1, 5}) EXPECT_TRUE(refusesWith([&] { list.setSelected(row, true); }, u"lstFiles"));
    ASSERT_EQ(list.listCount(), 5) << "a refused removal removes nothing";
    EXPECT_EQ(list.selectedRows(), (std::vector<std::int32_t>{1, 3}));

    list.removeItems({0, 1});
    ASSERT_EQ(list.listCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(list.list(i), (std::u16string{u'r', char16_t(u'2' + i)}));
    EXPECT_EQ(list.selectedRows(), std::vector<std::int32_t>{1}) << "r3 stays selected, one row up";
    list.removeItems({});
    EXPECT_EQ(list.listCount(), 3);

    list.clear();
    EXPECT_EQ(list.listCount(), 0);
    EXPECT_TRUE(list.selectedRows().empty());
    EXPECT_EQ(list.listIndex(), -1);
    list.addItems({u"again"});
    EXPECT_EQ(list.list(0), u"again");
}

TYPED_TEST_P(ControlContracts, TextBoxKeepsItsText) {
    controls::TextBox& box = this->c().txtUPXSource;
    EXPECT_EQ(box.text(), u"") << "as created";
    for (const std::u16string& text : {std::u16string(u"/opt/packer/upx"), std::u16string(u"E:\\\u00e9 x\\upx.exe "),
                                       std::u16string(u"")}) {
        box.setText(text);
        EXPECT_EQ(box.text(), text);
    }
}

// Appending a piece at the end makes the length grow by the piece's length,
// a line break of any form counting once, so length minus piece length is
// where it starts; text() gives each break as one '\n'.
TYPED_TEST_P(ControlContracts, LineBreakCountsAsOnePositionInTheLog) {
    struct PieceCase {
        const char* name;
        std::u16string piece;
        std::int64_t length;
        std::u16string shown;
    };
    const PieceCase cases[] = {
        {"line", u"abc\r\n", 4, u"abc\n"},
        {"empty line", u"\r\n", 1, u"\n"},
        {"two lines", u"x\r\ny\r\n", 4, u"x\ny\n"},
        {"lone CR and LF", u"a\rb\nc\r\n", 6, u"a\nb\nc\n"},
        {"CR LF after a CR", u"a\r\r\n", 3, u"a\n\n"},
        {"tab and no-break space kept", u"\tx\u00A0y\r\n", 5, u"\tx\u00A0y\n"},
        {"surrogate pair", u"\U0001F600\r\n", 3, u"\U0001F600\n"},
    };
    for (const PieceCase& k : cases) {
        for (const std::u16string& before : {std::u16string(), std::u16string(u"earlier\r\ntext\r\n")}) {
            SCOPED_TRACE(std::string(k.name) + (before.empty() ? "" : ", after text"));
            this->toolkit = std::make_unique<TypeParam>();
            controls::RichTextBox& log = this->c().rtbLog;
            log.setSelText(before);
            const std::int64_t start = log.textLength();
            log.setSelStart(start);
            log.setSelText(k.piece);
            EXPECT_EQ(log.textLength() - k.length, start);
            EXPECT_EQ(log.selStart(), log.textLength()) << "the caret follows the insert";
            EXPECT_EQ(log.selLength(), 0);
            const std::u16string all = log.text();
            EXPECT_EQ(static_cast<std::int64_t>(all.size()), log.textLength());
            EXPECT_EQ(all.substr(static_cast<std::size_t>(start)), k.shown);
        }
    }
}

// Start and length are clamped to the text; a new start empties the
// selection; the selected text is what setSelText replaces.
TYPED_TEST_P(ControlContracts, SelectionStaysInsideTheText) {
    controls::RichTextBox& log = this->c().rtbLog;
    log.setSelText(u"first\r\nsecond\r\n");
    log.setSelStart(2);
    log.setSelLength(5);
    EXPECT_EQ(log.selStart(), 2);
    EXPECT_EQ(log.selLength(), 5);
    log.setSelStart(4);
    EXPECT_EQ(log.selLength(), 0);
    log.setSelStart(1000);
    EXPECT_EQ(log.selStart(), log.textLength());
    log.setSelStart(10);
    log.setSelLength(1000);
    EXPECT_EQ(log.selStart() + log.selLength(), log.textLength());
    log.setSelStart(0);
    log.setSelLength(5);
    log.setSelText(u"1st");
    EXPECT_EQ(log.text(), u"1st\nsecond\n");
}

// Colour goes to the characters selected alone, alignment to every
// paragraph that holds selected characters (or the caret) and not to the
// paragraphs before.
TYPED_TEST_P(ControlContracts, SelectionTakesColourAndAlignment) {
    controls::RichTextBox& log = this->c().rtbLog;
    log.setSelText(u"green\r\nred\r\nwhite\r\n");
    log.setSelStart(0);
    log.setSelLength(6);
    log.setSelColor(clrGreen);
    log.setSelStart(6);
    log.setSelLength(4);
    log.setSelColor(clrRed);
    log.setSelAlignment(2);
    log.setSelStart(10);
    log.setSelLength(6);
    log.setSelColor(clrWhite);
    for (std::int64_t p : {0, 4, 5}) EXPECT_EQ(this->toolkit->colourAt(p), clrGreen) << p;
    for (std::int64_t p : {6, 9}) EXPECT_EQ(this->toolkit->colourAt(p), clrRed) << p;
    for (std::int64_t p : {10, 15}) EXPECT_EQ(this->toolkit->colourAt(p), clrWhite) << p;
    EXPECT_FALSE(this->toolkit->centredAt(0));
    EXPECT_FALSE(this->toolkit->centredAt(5));
    EXPECT_TRUE(this->toolkit->centredAt(6));
    EXPECT_TRUE(this->toolkit->centredAt(9));
    log.setSelStart(2);  // a caret alone aligns its paragraph
    log.setSelAlignment(2);
    EXPECT_TRUE(this->toolkit->centredAt(0));
    log.setSelAlignment(0);
    EXPECT_FALSE(this->toolkit->centredAt(4));
}

// The log has no length limit of its own (some controls stop at 32K
// characters unless told otherwise).
TYPED_TEST_P(ControlContracts, LongLogKeepsGrowing) {
    controls::RichTextBox& log = this->c().rtbLog;
    const std::u16string line = std::u16string(200, u'x') + u"\r\n";
    for (int i = 0; i < 300; ++i) {
        log.setSelStart(log.textLength());
        log.setSelText(line);
    }
    EXPECT_EQ(log.textLength(), 300 * 201);
}

// A row's result reads back as set and leaves its text alone; a row that
// does not exist is refused, and reads as no result.
TYPED_TEST_P(ControlContracts, RowResultReadsBackAndKeepsTheText) {
    controls::ListBox& list = this->c().lstFiles;
    list.addItems({u"first", u"second"});
    EXPECT_EQ(list.rowMark(0), controls::RowMark::None);
    EXPECT_EQ(list.rowToolTip(0), u"");
    const controls::RowMark marks[] = {controls::RowMark::Done,    controls::RowMark::Refused,
                                       controls::RowMark::Failed,  controls::RowMark::Skipped,
                                       controls::RowMark::Stopped, controls::RowMark::LeftAsItIs,
                                       controls::RowMark::Running, controls::RowMark::None};
    for (controls::RowMark mark : marks) {
        const std::u16string tip = u"tip " + std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(mark)));
        list.setRowResult(1, mark, tip);
        EXPECT_EQ(list.rowMark(1), mark);
        EXPECT_EQ(list.rowToolTip(1), tip);
        EXPECT_EQ(list.list(1), u"second");
        EXPECT_EQ(list.rowMark(0), controls::RowMark::None);
    }
    list.setRowResult(0, controls::RowMark::Done, u"Done");
    list.addItems({u"third"});
    EXPECT_EQ(list.rowMark(0), controls::RowMark::Done) << "a later row took the mark away";
    EXPECT_EQ(list.rowMark(2), controls::RowMark::None);
    for (std::int32_t row : {-1, 3, 1000}) {
        EXPECT_TRUE(refusesWith([&] { list.setRowResult(row, controls::RowMark::Done, u"x"); }, u"lstFiles")) << row;
        EXPECT_EQ(list.rowMark(row), controls::RowMark::None);
        EXPECT_EQ(list.rowToolTip(row), u"");
    }
}

// Clearing the results takes every row's mark and tool tip, and only those;
// a result set afterwards reads back as ever.
TYPED_TEST_P(ControlContracts, ClearedRowsHaveNoResult) {
    controls::ListBox& list = this->c().lstFiles;
    list.clearRowResults();  // nothing to clear
    list.addItems({u"first", u"second", u"third"});
    list.setRowResult(0, controls::RowMark::Done, u"Done");
    list.setRowResult(2, controls::RowMark::Running, u"In progress");
    list.setListIndex(2);
    list.clearRowResults();
    for (std::int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(list.rowMark(row), controls::RowMark::None) << row;
        EXPECT_EQ(list.rowToolTip(row), u"") << row;
    }
    EXPECT_EQ(list.list(0), u"first");
    EXPECT_EQ(list.listCount(), 3);
    EXPECT_EQ(list.listIndex(), 2) << "the clearing moved the current row";
    list.setRowResult(1, controls::RowMark::LeftAsItIs, u"Left as it is");
    EXPECT_EQ(list.rowMark(1), controls::RowMark::LeftAsItIs);
    EXPECT_EQ(list.rowToolTip(1), u"Left as it is");
    EXPECT_EQ(list.rowMark(2), controls::RowMark::None);
}

// One result on a range of rows reads back on each of them and on no other;
// a range that holds a row that does not exist is refused and sets none, an
// empty one (also just past the last row) sets none; clearing takes them.
TYPED_TEST_P(ControlContracts, RowResultsOnARange) {
    using controls::RowMark;
    controls::ListBox& list = this->c().lstFiles;
    list.addItems({u"r0", u"r1", u"r2", u"r3", u"r4"});
    list.setRowResult(0, RowMark::Done, u"Done");
    list.setRowResult(2, RowMark::Running, u"In progress");
    const auto shown = [&] {
        std::vector<std::pair<RowMark, std::u16string>> rows;
        for (std::int32_t row = 0; row < list.listCount(); ++row) rows.emplace_back(list.rowMark(row), list.rowToolTip(row));
        return rows;
    };
    list.setRowResults(1, 3, RowMark::Skipped, u"Not processed");
    const std::vector<std::pair<RowMark, std::u16string>> expected = {{RowMark::Done, u"Done"},
                                                                      {RowMark::Skipped, u"Not processed"},
                                                                      {RowMark::Skipped, u"Not processed"},
                                                                      {RowMark::Skipped, u"Not processed"},
                                                                      {RowMark::None, u""}};
    EXPECT_EQ(shown(), expected);
    struct Range {
        std::int32_t first, last;
    };
    for (const Range& r : {Range{-1, 2}, Range{3, 5}, Range{-1, 5}, Range{5, 5}, Range{0, 1000}}) {
        SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
        EXPECT_TRUE(refusesWith([&] { list.setRowResults(r.first, r.last, RowMark::Failed, u"x"); }, u"lstFiles"));
        EXPECT_EQ(shown(), expected);
    }
    for (const Range& r : {Range{5, 4}, Range{3, 2}, Range{1000, -1}}) {
        list.setRowResults(r.first, r.last, RowMark::Failed, u"x");
        EXPECT_EQ(shown(), expected) << r.first << ".." << r.last;
    }
    list.setRowResults(4, 4, RowMark::Stopped, u"last alone");
    EXPECT_EQ(list.rowMark(4), RowMark::Stopped);
    EXPECT_EQ(list.rowToolTip(4), u"last alone");
    list.setRowResults(0, 4, RowMark::None, u"");
    for (std::int32_t row = 0; row < 5; ++row) EXPECT_EQ(list.rowMark(row), RowMark::None) << row;
    list.setRowResults(0, 1, RowMark::LeftAsItIs, u"Left as it is");
    list.clearRowResults();
    for (std::int32_t row = 0; row < 5; ++row) {
        EXPECT_EQ(list.rowMark(row), RowMark::None) << row;
        EXPECT_EQ(list.rowToolTip(row), u"") << row;
        EXPECT_EQ(list.list(row), u"r" + std::u16string(1, static_cast<char16_t>(u'0' + row)));
    }
}

// The window is created with "Compress"; a run turns it into Stop and back.
TYPED_TEST_P(ControlContracts, ButtonCaptionReadsBackAsSet) {
    controls::CommandButton& button = this->c().cmdCompress;
    EXPECT_EQ(button.caption(), u"Compress");
    for (const char16_t* caption : {u"Stop", u"Compress", u"", u"Stop"}) {
        button.setCaption(caption);
        EXPECT_EQ(button.caption(), caption);
    }
}

REGISTER_TYPED_TEST_SUITE_P(ControlContracts, ButtonCaptionReadsBackAsSet, RowResultReadsBackAndKeepsTheText, ClearedRowsHaveNoResult,
                            RowResultsOnARange, CheckBoxTakesItsThreeStates, RefusedValueRaises380AndChangesNothing,
                            OneOptionOfTheGroup, ComboListIndexAndText, TypedComboTextLeavesNoEntrySelected,
                            ListKeepsRowsInOrderWithOneSelected, ListSelectsSeveralRowsAndRemovesThem,
                            ListCurrentRowNeedNotBeSelected,
                            TextBoxKeepsItsText,
                            LineBreakCountsAsOnePositionInTheLog, SelectionStaysInsideTheText,
                            SelectionTakesColourAndAlignment, LongLogKeepsGrowing);

}  // namespace morvel::testing
