// AddLog, the window's only way into the log: pieces with line breaks, one
// colour each, centred, spaces trimmed, the caret left at the end.
#include "app/packer_search.h"
#include "logic_fixture.h"

namespace morvel::testing {
namespace {

class LogViewTest : public LogicTest {};

// The arguments of one AddLog call; a text with line breaks gives several log lines.
struct Piece {
    std::u16string text;
    std::uint32_t colour;
};

// The pieces go into one new window in order; expected is the whole log after the last of them.
struct LogCase {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<LogLine> expected;
};

// AddLog ends each piece with a break of its own, so "first\r\n" gives two lines: "first" and the
// empty rest after the CR LF. A piece trimmed to nothing still gives a line, and logLines reads
// the colour of such a line from its break.
const LogCase kCases[] = {
    {"one line", {{u"hello", clrWhite}}, {{u"hello", clrWhite, true}}},
    {"spaces trimmed, tab kept", {{u"  \tpadded  ", clrGreen}}, {{u"\tpadded", clrGreen, true}}},
    {"empty and blank pieces", {{u"", clrRed}, {u"   ", clrGreen}}, {{u"", clrRed, true}, {u"", clrGreen, true}}},
    {"piece ending in CR LF adds an empty line",
     {{u"first\r\n", clrGreen}, {u"second", clrRed}},
     {{u"first", clrGreen, true}, {u"", clrGreen, true}, {u"second", clrRed, true}}},
    {"line breaks inside one piece",
     {{u"a\r\nb\r\nc", clrRed}, {u"d", clrWhite}},
     {{u"a", clrRed, true}, {u"b", clrRed, true}, {u"c", clrRed, true}, {u"d", clrWhite, true}}},
    {"colours stay on their own lines",
     {{u"  green line  ", clrGreen}, {u"white\r\nand more", clrWhite}, {u"red", clrRed}, {u"", clrGreen}},
     {{u"green line", clrGreen, true},
      {u"white", clrWhite, true},
      {u"and more", clrWhite, true},
      {u"red", clrRed, true},
      {u"", clrGreen, true}}},
};

TEST_F(LogViewTest, PiecesAppearColouredAndCentred) {
    for (const LogCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // No Load event follows, so the log starts without the welcome lines and holds this case
        // alone.
        fresh();
        for (const Piece& p : c.pieces) {
            frm().AddLog(p.text, p.colour);
            EXPECT_EQ(w().rtbLog.selStart(), w().rtbLog.textLength()) << "the caret is not at the end";
            EXPECT_EQ(w().rtbLog.selLength(), 0);
        }
        EXPECT_EQ(log(), c.expected);
    }
}

// Whatever the user selected, AddLog appends at the end and leaves the
// caret there with nothing selected.
TEST_F(LogViewTest, SelectionOfTheUserIsLeftForTheEnd) {
    frm().AddLog(u"one", clrWhite);
    frm().AddLog(u"two", clrWhite);
    w().rtbLog.setSelStart(0);
    // Four characters: "one" and its line break. An AddLog that wrote at the selection would
    // replace the first line.
    w().rtbLog.setSelLength(4);
    frm().AddLog(u"three", clrRed);
    EXPECT_EQ(w().rtbLog.text(), u"one\ntwo\nthree\n");
    EXPECT_EQ(w().rtbLog.selStart(), w().rtbLog.textLength());
    EXPECT_EQ(w().rtbLog.selLength(), 0);
    EXPECT_EQ(log().back(), (LogLine{u"three", clrRed, true}));
    // Still white: the red of the new line was not applied to what the user had selected.
    EXPECT_EQ(log().front(), (LogLine{u"one", clrWhite, true}));
}

TEST_F(LogViewTest, WelcomeLinesAfterLoad) {
    start();
    // The last line is built by the search functions under the same PATH as the load, so its
    // wording is not fixed here, only its place and colour.
    const std::vector<LogLine> expected = {{u"Welcome to Morvel - a UPX GUI by Brenlow", clrWhite, true},
                                           {u"-------------------------------------------------", clrWhite, true},
                                           {u"", clrWhite, true},
                                           // the test's PATH holds no packer
                                           {packerSearchLine(findPacker()), clrRed, true}};
    EXPECT_EQ(log(), expected);
}

}  // namespace
}  // namespace morvel::testing
