#pragma once
// Packers that misbehave, with the stand-in's knobs: each run ends, the log
// says what happened, and the next run works as if nothing had been.
#include <cctype>
#include <string>

#include "app/batch_run.h"
#include "logic_fixture.h"

namespace morvel::testing {

struct MisbehaviourCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> knobs;
    std::u16string endLine;  // red line before the finish line, if any
    bool cut;                // output beyond what the log shows
    std::u16string contains;  // in the log's text, lines joined
};

// Far beyond any honest run, a flood of 100 MB on two loaded cores among
// them: only a run that hangs is still going on then.
inline constexpr int kRunHangsAfterMs = 5 * 60 * 1000;

inline std::ostream& operator<<(std::ostream& out, const MisbehaviourCase& c) { return out << c.name; }

// A case's name as a test name: its letters and digits.
inline std::string caseName(const ::testing::TestParamInfo<MisbehaviourCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    return name;
}

class HostilePackerTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        usePacker();
        setOptions(0, 0, 0);
    }

    std::string freshFile() {
        const std::string p = folder / ("file" + std::to_string(++files) + ".bin");
        std::string bytes;
        for (int i = 0; i < 30000; ++i) bytes += "hostile packers "[(i * files) % 16];
        writeFile(p, bytes);
        return p;
    }

    // The log from the start line of the latest run on.
    std::vector<LogLine> latestRun() {
        const std::vector<LogLine> lines = log();
        std::size_t start = lines.size();
        while (start > 0 && lines[start - 1].text.rfind(u"Starting ", 0) != 0) --start;
        return {lines.begin() + static_cast<std::ptrdiff_t>(start > 0 ? start - 1 : 0), lines.end()};
    }

    // A plain run right after: the window works as before.
    void nextRunWorks() {
        clearKnobs();
        usePacker();
        const std::string file = freshFile();
        addRows({file});
        const std::size_t boxes = w().messageBox.shown.size();
        compress();
        EXPECT_EQ(w().messageBox.shown.size(), boxes);
        EXPECT_TRUE(isPacked(file)) << "the next run did not pack its file";
        const std::vector<LogLine> lines = log();
        ASSERT_GE(lines.size(), 4u);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[lines.size() - 2].text, u"Finished all files");
        EXPECT_EQ(lines[lines.size() - 4].text, u"Finished " + u16(file));
        EXPECT_NE(lines[lines.size() - 5].text.rfind(u"The packer ended", 0), 0u);
        EXPECT_EQ(w().lstFiles.rowMark(w().lstFiles.listCount() - 1), controls::RowMark::Done);
        EXPECT_EQ(frm().console(), nullptr);
    }

    void runsToItsEnd(const MisbehaviourCase& c) {
        const std::string file = freshFile();
        addRows({file});
        for (const auto& [name, value] : c.knobs) setKnob(name, value);
        {
            SCOPED_TRACE("waited for a run that hangs");
            stepsDuringTheRun({}, kRunHangsAfterMs);
            compress();
        }
        EXPECT_TRUE(w().messageBox.shown.empty());
        EXPECT_EQ(frm().console(), nullptr);

        const std::vector<LogLine> lines = latestRun();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[lines.size() - 2].text, u"Finished all files");
        // ... the finish line, its empty line, the closing line, the summary.
        const std::size_t finish = lines.size() - 4;
        EXPECT_EQ(lines[finish].text, u"Finished " + u16(file));
        EXPECT_EQ(lines[finish].colour, clrGreen);
        std::size_t before = finish;
        if (!c.endLine.empty()) {
            EXPECT_EQ(lines[--before].text, c.endLine);
            EXPECT_EQ(lines[before].colour, clrRed);
        } else {
            EXPECT_NE(lines[before - 1].text.rfind(u"The packer ended", 0), 0u) << narrow(lines[before - 1].text);
        }
        const bool wasCut = lines[before - 1].text.rfind(u"The rest of the packer's output (", 0) == 0;
        EXPECT_EQ(wasCut, c.cut);
        if (c.cut) {
            EXPECT_EQ(lines[before - 1].colour, clrRed);
        }
        std::u16string joined;
        std::int64_t shown = 0;
        for (const LogLine& l : lines) {
            joined += l.text;
            shown += static_cast<std::int64_t>(l.text.size());
        }
        EXPECT_NE(joined.find(c.contains), std::u16string::npos) << "missing from the log: " << narrow(c.contains);
        // A grandchild that holds the pipe writes these once it lets go, long
        // after its packer has ended: a run that waits for it shows them.
        EXPECT_EQ(joined.find(u"the grandchild lets go"), std::u16string::npos) << "the run waited for the grandchild";
        // What the log shows of one run stays within its limit.
        EXPECT_LT(shown, BatchRun::kOutputShownPerRun + 10000);

        // The row and the summary tell what happened: the packer's own
        // error code is a refusal, its nothing-to-do code leaves the file
        // as it is, any other end is a failure. Without an error line of
        // the packer's the tip gives its exit code.
        using controls::RowMark;
        RowMark mark = RowMark::Done;
        std::u16string tip = u"Done";
        for (const auto& [name, value] : c.knobs) {
            if (std::string(name) != "FAKEUPX_EXIT") continue;
            if (std::string(value) == "1") {
                mark = RowMark::Refused;
                tip = u"Refused by the packer (exit code 1)";
            } else if (std::string(value) == "2") {
                mark = RowMark::LeftAsItIs;
                tip = u"Left as it is (exit code 2)";
            }
        }
        if (!c.endLine.empty()) {
            mark = RowMark::Failed;
            tip = u"Failed: the" + c.endLine.substr(3);
        }
        const std::int32_t row = w().lstFiles.listCount() - 1;
        EXPECT_EQ(w().lstFiles.rowMark(row), mark);
        if (mark != RowMark::Done) EXPECT_EQ(w().lstFiles.rowToolTip(row), tip);
        else EXPECT_EQ(w().lstFiles.rowToolTip(row).rfind(u"Done: 30000 bytes before, ", 0), 0u);
        const std::u16string expected = mark == RowMark::Done         ? u"Done 1, left as it is 0, refused 0, failed 0"
                                        : mark == RowMark::LeftAsItIs ? u"Done 0, left as it is 1, refused 0, failed 0"
                                        : mark == RowMark::Refused    ? u"Done 0, left as it is 0, refused 1, failed 0"
                                                                      : u"Done 0, left as it is 0, refused 0, failed 1";
        EXPECT_EQ(lines.back().text.substr(0, expected.size()), expected) << narrow(lines.back().text);
        EXPECT_EQ(lines.back().colour, mark == RowMark::Done || mark == RowMark::LeftAsItIs ? clrGreen : clrRed);

        nextRunWorks();
    }

    int files = 0;
};

}  // namespace morvel::testing
