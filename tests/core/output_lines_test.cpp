// Splitting packer output into lines, and their colours by position.
#include <gtest/gtest.h>

#include "app/log.h"
#include "app/output_lines.h"

using morvel::clrGreen;
using morvel::clrRed;
using morvel::clrWhite;
using morvel::OutputLineBuffer;
using morvel::outputLineColour;
using morvel::splitOutputLines;
using morvel::platform::LineBreak;

namespace {

// Pairs a line with its colour; the defaulted comparison lets EXPECT_EQ compare whole vectors, so
// a wrong text, colour, order or count fails alike.
struct Line {
    std::u16string text;
    std::uint32_t colour;
    friend bool operator==(const Line&, const Line&) = default;
};

// Splits the chunk in one go and asks for each line's colour with its zero-based index, so the
// first line is position 0 and nothing carries over between calls.
std::vector<Line> colour(std::u16string_view chunk, LineBreak lb) {
    std::vector<Line> out;
    const auto lines = splitOutputLines(chunk, lb);
    for (std::size_t k = 0; k < lines.size(); ++k) out.push_back({lines[k], outputLineColour(k, lines[k])});
    return out;
}

// Builds a chunk from lines with the given break.
std::u16string join(std::initializer_list<std::u16string_view> lines, LineBreak lb) {
    // The break goes in front of each line but the first, so a trailing break needs an empty last
    // entry: A, B, C and "" give "A\nB\nC\n", while a single line gets no break.
    std::u16string s;
    bool first = true;
    for (auto l : lines) {
        if (!first) s += lb == LineBreak::CrLf ? u"\r\n" : u"\n";
        s += l;
        first = false;
    }
    return s;
}

// Single letters keep the tables of expected lines readable.
constexpr auto G = clrGreen;
constexpr auto W = clrWhite;
constexpr auto R = clrRed;

}  // namespace

// Positions 0 to 3 are green and later ones white, unless the text makes the line red. "upx:" at
// the very start does so at any position, in lower case and with no blank before it. "upx late" at
// index 7 shows that the prefix without its colon is not enough there.
TEST(OutputLines, ColoursByPositionUnderBothLineBreaks) {
    struct Case {
        const char* what;
        // An initializer_list only points at its array. That array lives as long as cases because
        // each Case is brace-initialised in place; a Case copied to somewhere that outlives cases
        // would be left pointing at nothing.
        std::initializer_list<std::u16string_view> lines;
        std::vector<Line> expected;
    };
    const Case cases[] = {
        {"nine lines, seventh upx:",
         {u"A", u"B", u"C", u"D", u"E", u"F", u"upx: bad", u"G", u"H"},
         {{u"A", G}, {u"B", G}, {u"C", G}, {u"D", G}, {u"E", W}, {u"F", W}, {u"upx: bad", R}, {u"G", W}, {u"H", W}}},
        {"capital UPX",
         {u"A", u"B", u"C", u"D", u"E", u"F", u"UPX: x"},
         {{u"A", G}, {u"B", G}, {u"C", G}, {u"D", G}, {u"E", W}, {u"F", W}, {u"UPX: x", W}}},
        {"blank before upx",
         {u"A", u"B", u"C", u"D", u"E", u"F", u" upx: x"},
         {{u"A", G}, {u"B", G}, {u"C", G}, {u"D", G}, {u"E", W}, {u"F", W}, {u" upx: x", W}}},
        {"seventh line 'up'",
         {u"A", u"B", u"C", u"D", u"E", u"F", u"up"},
         {{u"A", G}, {u"B", G}, {u"C", G}, {u"D", G}, {u"E", W}, {u"F", W}, {u"up", W}}},
        {"three lines and a final break", {u"A", u"B", u"C", u""}, {{u"A", G}, {u"B", G}, {u"C", G}, {u"", G}}},
        {"five lines", {u"A", u"B", u"C", u"D", u"E"}, {{u"A", G}, {u"B", G}, {u"C", G}, {u"D", G}, {u"E", W}}},
        {"one line", {u"no break at all"}, {{u"no break at all", G}}},
        {"eighth line upx without colon is white",
         {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"upx late"},
         {{u"1", G}, {u"2", G}, {u"3", G}, {u"4", G}, {u"5", W}, {u"6", W}, {u"7", W}, {u"upx late", W}}},
        {"upx: is red at any position",
         {u"upx: invalid option '-0'", u"B", u"C", u"D", u"upx: x: too small", u"F", u"G", u"upx: late", u" upx: no"},
         {{u"upx: invalid option '-0'", R}, {u"B", G}, {u"C", G}, {u"D", G}, {u"upx: x: too small", R}, {u"F", W},
          {u"G", W}, {u"upx: late", R}, {u" upx: no", W}}},
    };
    // The same break joins and splits the lines, so one expected list serves both kinds.
    for (LineBreak lb : {LineBreak::CrLf, LineBreak::Lf}) {
        for (const Case& c : cases) {
            EXPECT_EQ(colour(join(c.lines, lb), lb), c.expected) << c.what << (lb == LineBreak::Lf ? " (LF)" : " (CR LF)");
        }
    }
}

// With CrLf just the pair ends a line. With Lf each LF does, and takes at most one CR before it
// along, so "a\r\r\nb" keeps one CR in "a\r". A break separates lines rather than closing them:
// "\n" alone gives two empty lines, but an empty chunk gives none.
TEST(OutputLines, WhatEndsALine) {
    struct Case {
        std::u16string_view chunk;
        LineBreak lb;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"", LineBreak::CrLf, {}},
        {u"", LineBreak::Lf, {}},
        {u"a\nb\nc", LineBreak::CrLf, {u"a\nb\nc"}},  // bare LF does not split on Windows
        {u"a\rb", LineBreak::CrLf, {u"a\rb"}},
        {u"a\r\nb", LineBreak::Lf, {u"a", u"b"}},     // the CR goes with the LF
        {u"a\rb\nc", LineBreak::Lf, {u"a\rb", u"c"}},  // a lone CR stays inside its line
        {u"a\r\r\nb", LineBreak::Lf, {u"a\r", u"b"}},
        {u"\n", LineBreak::Lf, {u"", u""}},
        {u"a\n\nb", LineBreak::Lf, {u"a", u"", u"b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitOutputLines(c.chunk, c.lb), c.lines);
    }
}

namespace morvel {
namespace {

// Bytes of packer output that are not valid in the code page reach the log
// as U+FFFD, not as the escapes that keep file names' bytes.
TEST(OutputLines, InvalidTextShowsAsReplacementCharacter) {
    // Each surrogate without a partner becomes one U+FFFD, so two escaped bytes show as two marks.
    // In "high before high" the first D83D has no low half after it and is replaced, while the
    // second pairs with DE00 and stays as U+1F600.
    struct Case {
        const char* what;
        std::u16string line, shown;
    };
    const Case cases[] = {
        {"escaped byte", {u'a', char16_t(0xDCFF), u'b'}, u"a\uFFFDb"},
        {"two escaped bytes", {char16_t(0xDCE2), char16_t(0xDC82)}, u"\uFFFD\uFFFD"},
        {"lone high surrogate at the end", {u'x', char16_t(0xD83D)}, u"x\uFFFD"},
        {"pair kept", u"\U0001F600 ok", u"\U0001F600 ok"},
        {"high before high", {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, u"\uFFFD\U0001F600"},
        {"plain text", u"upx: packed", u"upx: packed"},
    };
    for (const Case& c : cases) {
        // The replacement works in place and the table is const, so it gets a copy.
        std::u16string line = c.line;
        replaceInvalidText(line);
        EXPECT_EQ(line, c.shown) << c.what;
    }
}

}  // namespace
}  // namespace morvel

// One packer run's output through the line buffer: the lines each chunk
// completes, then what the run's end flushes.
TEST(OutputLineBuffer, JoinsCutLinesAndCountsPositionsPerRun) {
    using Lines = std::vector<OutputLineBuffer::Line>;
    // Unlike splitOutputLines, the buffer gives out a line only once its break has arrived.
    // "A\nB\nC\n" therefore yields three lines and an empty finish, not a fourth empty line.
    struct Case {
        const char* what;
        LineBreak lb;
        std::vector<std::u16string> chunks;
        std::vector<Lines> perCall;  // one per chunk, then the finish
    };
    // Long enough to pass the 4096 limit twice: 10000 = 4096 + 4096 + 1808. The one add call
    // returns two full pieces, and the remaining 1808 characters come from finish. Each piece
    // takes a position of its own, here 0, 1 and 2, so all are green.
    const std::u16string longText(10000, u'a');
    // A line's colour is settled when it is complete, not when its first part arrives: "up" at
    // index 6 waits for "x: f: ..." and then comes out red. In the second case "upx x" is red at
    // that same index without a colon. A CR at the end of a chunk is held back too, since the next
    // chunk may begin with its LF.
    const Case cases[] = {
        {"a line cut between two reads is one line", LineBreak::Lf,
         {u"Ban", u"ner\nsecond\n"},
         {{}, {{u"Banner", G}, {u"second", G}}, {}}},
        {"positions go on across reads", LineBreak::Lf,
         {u"A\nB\nC\n", u"D\nE\nF\nupx x\nG\n"},
         {{{u"A", G}, {u"B", G}, {u"C", G}},
          {{u"D", G}, {u"E", W}, {u"F", W}, {u"upx x", R}, {u"G", W}},
          {}}},
        {"the table row cut in the middle", LineBreak::Lf,
         {u"0\n1\n2\n\n4\n5\nup", u"x: f: NotPackedException\n\nTested 0 files.\n"},
         {{{u"0", G}, {u"1", G}, {u"2", G}, {u"", G}, {u"4", W}, {u"5", W}},
          {{u"upx: f: NotPackedException", R}, {u"", W}, {u"Tested 0 files.", W}},
          {}}},
        {"an error line before the banner", LineBreak::Lf,
         {u"upx: invalid option '-0'\n", u"banner\n"},
         {{{u"upx: invalid option '-0'", R}}, {{u"banner", G}}, {}}},
        {"test mode: the result on line 4", LineBreak::CrLf,
         {u"0\r\n1\r\n2\r\n\r\nupx: f: NotPackedException: not packed by UPX\r\n"},
         {{{u"0", G}, {u"1", G}, {u"2", G}, {u"", G}, {u"upx: f: NotPackedException: not packed by UPX", R}}, {}}},
        {"CR LF cut between the CR and the LF", LineBreak::CrLf,
         {u"A\r", u"\nB\r\n"},
         {{}, {{u"A", G}, {u"B", G}}, {}}},
        {"CR before LF cut between reads", LineBreak::Lf,
         {u"A\r", u"\nB"},
         {{}, {{u"A", G}}, {{u"B", G}}}},
        {"output that never ends a line shows at the end", LineBreak::Lf,
         {u"A\nno end", u" yet"},
         {{{u"A", G}}, {}, {{u"no end yet", G}}}},
        {"nothing at all", LineBreak::Lf, {u"", u""}, {{}, {}, {}}},
        {"a line without end is cut at the longest line", LineBreak::Lf,
         {longText},
         {{{longText.substr(0, 4096), G}, {longText.substr(0, 4096), G}}, {{longText.substr(0, 10000 - 8192), G}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop below indexes perCall by chunk and takes its last element for finish, so a
        // table row of the wrong length must stop the test here.
        ASSERT_EQ(c.perCall.size(), c.chunks.size() + 1);
        // A new buffer for each case starts the positions at 0 again, as for a new packer run.
        OutputLineBuffer buffer(c.lb);
        for (std::size_t i = 0; i < c.chunks.size(); ++i) EXPECT_EQ(buffer.add(c.chunks[i]), c.perCall[i]) << "chunk " << i;
        EXPECT_EQ(buffer.finish(), c.perCall.back()) << "at the end";
        // The first finish must empty the buffer, or the unfinished line would be shown twice.
        EXPECT_EQ(buffer.finish(), Lines{}) << "a second finish";
    }
}
