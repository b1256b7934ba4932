// AddLog through the window's logic on the real RichEdit control: pieces
// with line breaks, one colour each, centred, the caret left at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_reading.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

class LogViewTest : public WindowTest {};

struct Piece {
    std::u16string text;
    std::uint32_t colour;
};

struct LogCase {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<LogLine> expected;  // every line centred
};

// Each AddLog call closes its piece with one line break of its own, on top of those inside the
// piece. So "first\r\n" gives two lines, "first" and an empty one, and with "second" after it the
// log has three. A CR LF pair counts as a single break, and an empty or blank piece still takes up
// a line in its colour.
const LogCase kCases[] = {
    {"one line", {{u"hello", clrWhite}}, {{u"hello", clrWhite, true}}},
    {"spaces trimmed, tab kept", {{u"  \tpadded  ", clrGreen}}, {{u"\tpadded", clrGreen, true}}},
    {"empty and blank pieces",
     {{u"", clrRed}, {u"   ", clrGreen}},
     {{u"", clrRed, true}, {u"", clrGreen, true}}},
    {"piece ending in CR LF adds an empty line",
     {{u"first\r\n", clrGreen}, {u"second", clrRed}},
     {{u"first", clrGreen, true}, {u"", clrGreen, true}, {u"second", clrRed, true}}},
    {"line breaks inside one piece",
     {{u"a\r\nb\r\nc", clrRed}, {u"d", clrWhite}},
     {{u"a", clrRed, true}, {u"b", clrRed, true}, {u"c", clrRed, true}, {u"d", clrWhite, true}}},
    {"colours stay on their own lines",
     {{u"white", clrWhite}, {u"green", clrGreen}, {u"red", clrRed}, {u"white again", clrWhite}},
     {{u"white", clrWhite, true},
      {u"green", clrGreen, true},
      {u"red", clrRed, true},
      {u"white again", clrWhite, true}}},
};

TEST_F(LogViewTest, PiecesAppearColouredAndCentred) {
    for (const LogCase& c : kCases) {
        SCOPED_TRACE(c.name);
        win32::MainWindow& w = makeWindow();
        for (const Piece& p : c.pieces) {
            w.logic().AddLog(p.text, p.colour);
            // The caret stands at the end with nothing selected.
            const CHARRANGE caret = currentSelection(w.widgets().rtbLog);
            EXPECT_EQ(caret.cpMin, caret.cpMax);
            EXPECT_EQ(caret.cpMin, w.controls().rtbLog.textLength());
        }
        const std::u16string text = w.controls().rtbLog.text();
        // logLines uses offsets in this text as character positions in the control, which holds
        // only while both count a line break as one character.
        EXPECT_EQ(static_cast<std::int64_t>(text.size()), w.controls().rtbLog.textLength());
        // Reading the lines moves the selection, so this comes after the caret checks above.
        const std::vector<LogLine> lines = logLines(w.widgets().rtbLog, text);
        // Fatal on a mismatch, because the loop indexes c.expected by the positions of lines.
        ASSERT_EQ(lines.size(), c.expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].text, c.expected[i].text);
            // For an empty line logLines selects the break itself, so this compares the colour of
            // the break.
            EXPECT_EQ(lines[i].colour, c.expected[i].colour);
            EXPECT_EQ(lines[i].centred, c.expected[i].centred);
        }
        // Each case expects only its own lines, so its window goes before the next one is made; w
        // must not be used after this.
        window.reset();
    }
}

TEST_F(LogViewTest, WelcomeLinesAfterLoad) {
    win32::MainWindow& w = loadedWindow();
    const std::vector<LogLine> lines = logLines(w.widgets().rtbLog, w.controls().rtbLog.text());
    const std::vector<std::u16string> expected = {u"Welcome to Morvel - a UPX GUI by Brenlow",
                                                  u"-------------------------------------------------", u""};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i]);
        EXPECT_EQ(lines[i].colour, clrWhite);
        EXPECT_TRUE(lines[i].centred);
    }
}

TEST_F(LogViewTest, LongLogKeepsGrowing) {
    // Past the control's default limit of 32K characters.
    win32::MainWindow& w = makeWindow();
    // Parentheses matter: with braces this would be a string of two characters.
    const std::u16string line(200, u'x');
    for (int i = 0; i < 300; ++i) w.logic().AddLog(line, clrGreen);
    // Each line is 200 characters and one break, 60300 in all; 32K is passed during the 164th
    // line.
    EXPECT_EQ(w.controls().rtbLog.textLength(), 300 * 201);
}

TEST_F(LogViewTest, InvalidSelectionValuesAreRefused) {
    win32::MainWindow& w = makeWindow();
    controls::RichTextBox& log = w.controls().rtbLog;
    // The plus turns each lambda into a plain function pointer, giving the list the single element
    // type it needs.
    for (auto set : {+[](controls::RichTextBox& l) { l.setSelStart(-1); },
                     +[](controls::RichTextBox& l) { l.setSelLength(-1); },
                     +[](controls::RichTextBox& l) { l.setSelAlignment(3); }}) {
        try {
            set(log);
            // Records the failure without leaving the test, so the remaining setters are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), controls::kInvalidPropertyValue);
            EXPECT_EQ(e.source(), u"rtbLog");
        }
    }
}

}  // namespace
}  // namespace morvel::testing
