// The packer's report in the log: lines joined across the reads of the
// pipe, positions counted from the start of each packer run, and the
// packer's error lines red wherever they stand.
#include "logic_fixture.h"

namespace morvel::testing {
namespace {

class OutputColouringTest : public LogicTest {
protected:
    // The report of the one file of the latest run: the lines between the
    // start line's empty line and the finish line.
    std::vector<LogLine> report() {
        const std::vector<LogLine> lines = log();
        std::size_t start = lines.size();
        while (start > 0 && lines[start - 1].text.rfind(u"Starting ", 0) != 0) --start;
        std::size_t end = start + 1;
        while (end < lines.size() && lines[end].text.rfind(u"Finished ", 0) != 0) ++end;
        if (start + 1 > end) return {};
        return {lines.begin() + static_cast<std::ptrdiff_t>(start + 1), lines.begin() + static_cast<std::ptrdiff_t>(end)};
    }
};

struct ColouringCase {
    const char* name;
    bool testMode;     // -t on a file that is not packed; else packing a packed file
    std::int16_t silence;
    std::vector<std::pair<const char*, const char*>> knobs;
    std::size_t errorAt;  // the position of the packer's error line in its report
};

// Without a table header (-q, -qq) or with every line in a write of its
// own, the error line stands elsewhere than the seventh line of a chunk.
const ColouringCase kCases[] = {
    {"one write, banner and header", false, 0, {}, 6},
    {"-q: no banner", false, 1, {}, 2},
    {"-qq, test mode: the error line alone", true, 2, {}, 0},
    {"test mode, line by line", true, 0, {{"FAKEUPX_LINE_DELAY_MS", "0"}}, 6},
    {"-q, line by line, slowly", false, 1, {{"FAKEUPX_LINE_DELAY_MS", "20"}}, 2},
    {"errors on stderr, line by line", false, 0, {{"FAKEUPX_STDERR", "1"}, {"FAKEUPX_LINE_DELAY_MS", "0"}}, 6},
};

TEST_F(OutputColouringTest, ErrorLinesAreRedWhereverTheyStand) {
    for (const ColouringCase& c : kCases) {
        SCOPED_TRACE(c.name);
        fresh();
        usePacker();
        const std::string file = folder / "app.bin";
        writeFile(file, sample(30000, 5));
        addRows({file});
        std::u16string reason = u": NotPackedException: not packed by UPX";
        if (!c.testMode) {
            setOptions(0, 3, 0);
            compress();  // packed once, so the packer refuses it now
            ASSERT_TRUE(isPacked(file));
            reason = u": AlreadyPackedException: already packed by UPX";
        }
        w().optTest.setValue(c.testMode);
        if (!c.testMode) w().optCompress.setValue(true);
        setOptions(0, c.silence, 0);
        for (const auto& [name, value] : c.knobs) setKnob(name, value);
        compress();
        clearKnobs();

        const std::vector<LogLine> lines = report();
        ASSERT_GT(lines.size(), c.errorAt);
        const std::u16string error = u"upx: " + u16(file) + reason;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            SCOPED_TRACE(k);
            if (k == c.errorAt) {
                EXPECT_EQ(lines[k].text, error);
                EXPECT_EQ(lines[k].colour, clrRed);
            } else {
                EXPECT_NE(lines[k].text.rfind(u"upx", 0), 0u) << narrow(lines[k].text);
                EXPECT_EQ(lines[k].colour, k < 4 ? clrGreen : clrWhite) << narrow(lines[k].text);
            }
        }
    }
}

// A report that arrives line by line shows as the same lines in the same
// colours as one that arrives in one piece: no line is cut in two.
TEST_F(OutputColouringTest, LineByLineGivesTheSameReportAsOneWrite) {
    for (std::int16_t silence : {0, 1}) {
        SCOPED_TRACE(silence);
        std::vector<LogLine> reports[2];
        for (int lineByLine = 0; lineByLine < 2; ++lineByLine) {
            fresh();
            usePacker();
            const std::string file = folder / "same.bin";
            writeFile(file, sample(30000, 9));
            addRows({file});
            setOptions(4, silence, 0);
            if (lineByLine) setKnob("FAKEUPX_LINE_DELAY_MS", "5");
            compress();
            clearKnobs();
            reports[lineByLine] = report();
        }
        EXPECT_GE(reports[0].size(), 5u);
        EXPECT_EQ(reports[1], reports[0]);
    }
}

// Output that never ends its last line still shows when the packer ends.
TEST_F(OutputColouringTest, UnfinishedLastLineShowsAtTheEnd) {
    usePacker();
    const std::string file = folder / "tail.bin";
    writeFile(file, sample(30000, 5));
    addRows({file});
    setOptions(0, 2, 0);  // -qq: the letters are all the packer writes
    setKnob("FAKEUPX_NO_NEWLINES", "3000");
    compress();
    const std::vector<LogLine> lines = report();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.size(), 3000u);
    EXPECT_EQ(lines[0].text.substr(0, 4), u"abcd");
    EXPECT_EQ(lines[0].colour, clrGreen);
}

}  // namespace
}  // namespace morvel::testing
