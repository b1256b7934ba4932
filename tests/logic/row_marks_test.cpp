// Each row of the list shows what became of its file in the latest run that
// reached it, as a mark and a tool tip, and the row being packed shows so;
// one line after the closing line sums the run up.
#include <chrono>
#include <filesystem>

#include "app/batch_run.h"
#include "app/run_summary.h"
#include "common/decimal.h"
#include "logic_fixture.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;
using controls::RowMark;

class RowMarksTest : public LogicTest {
protected:
    // The rows' marks as the list shows them now.
    std::vector<RowMark> marks() {
        std::vector<RowMark> out;
        for (std::int32_t row = 0; row < w().lstFiles.listCount(); ++row) out.push_back(w().lstFiles.rowMark(row));
        return out;
    }
    // The file packed by a run of the window, as a user packs it.
    void packFirst(const std::string& file) {
        fresh();
        usePacker();
        addRows({file});
        setOptions(0, 3, 0);
        compress();
        ASSERT_TRUE(isPacked(file));
    }
};

TEST_F(RowMarksTest, MixedRunMarksEveryRowAndSumsUp) {
    usePacker();
    const std::string packed = folder / "packed.bin", plain = folder / "plain.bin", missing = folder / "gone.bin",
                      noBackup = folder / "nobackup.bin";
    writeFile(packed, sample(30000, 3));
    addRows({packed});
    setOptions(0, 3, 0);
    compress();  // packed.bin is packed now, so the next run's packer has nothing to do with it
    ASSERT_TRUE(isPacked(packed));
    const std::string plainBytes = sample(50000, 5);
    writeFile(plain, plainBytes);
    writeFile(noBackup, sample(10000, 7));
    fs::create_directory(noBackup + ".bak");
    addRows({plain, missing, noBackup});
    setOptions(0, 3, 1);
    w().clockStep = std::chrono::seconds(271);
    compress();

    struct Row {
        RowMark mark;
        std::u16string tip;
    };
    const auto packedSize = static_cast<std::int64_t>(readFile(plain).size());
    const Row expected[] = {
        {RowMark::LeftAsItIs, u"Left as it is: AlreadyPackedException: already packed by UPX"},
        {RowMark::Done, u"Done: 50000 bytes before, " + decimal(packedSize) + u" after"},
        {RowMark::Skipped, u"Skipped: file not found"},
        {RowMark::Skipped, u"Skipped, no backup copy: Cannot write the backup " + u16(noBackup) +
                               u".bak: it is a folder"},
    };
    for (std::int32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(w().lstFiles.rowMark(row), expected[row].mark);
        EXPECT_EQ(w().lstFiles.rowToolTip(row), expected[row].tip);
        EXPECT_EQ(w().lstFiles.list(row).find(u"Left as"), std::u16string::npos) << "the row's text changed";
    }
    const std::vector<LogLine> lines = log();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, u"Finished all files");
    EXPECT_EQ(lines.back().text, u"Done 1, left as it is 1, refused 0, failed 0, skipped 2; 1 file changed: 50000 "
                                 u"bytes before, " + decimal(packedSize) + u" after (" +
                                     shareText(50000, packedSize) + u"); 4 min 31 s");
    EXPECT_EQ(lines.back().colour, clrRed);

    // The next run replaces each row's mark with its own result; a row
    // dropped during the run keeps none.
    w().clockStep = {};
    fs::remove(noBackup + ".bak");
    writeFile(missing, sample(20000, 9));
    setOptions(0, 3, 0);
    const std::string late = folder / "late.bin";
    writeFile(late, "late");
    setKnob("FAKEUPX_SLEEP_MS", "100");
    duringTheRun(50, [&] { frm().lstFiles_OLEDragDrop({u16(late)}); });
    compress();
    const RowMark after[] = {RowMark::LeftAsItIs, RowMark::LeftAsItIs, RowMark::Done, RowMark::Done, RowMark::None};
    for (std::int32_t row = 0; row < 5; ++row) EXPECT_EQ(w().lstFiles.rowMark(row), after[row]) << row;
    EXPECT_EQ(w().lstFiles.rowToolTip(4), u"");
    EXPECT_EQ(log().back().text.substr(0, 55), u"Done 2, left as it is 2, refused 0, failed 0, skipped 0");
    EXPECT_EQ(log().back().colour, clrGreen) << "a file with nothing to do is no fault";
}

// The packer's exit code says what happened, its own error line why; the
// output the log does not show (silence all) still gives the reason.
TEST_F(RowMarksTest, ResultSaysWhatThePackerDidAndWhy) {
    enum class Op { Compress, Decompress, Test, List };
    enum class File { Plain, Packed, Damaged, Text };
    struct Case {
        const char* name;
        Op op;
        std::int16_t silence;
        File file;
        RowMark mark;
        std::u16string tip;
        std::u16string counts;  // the summary line's
    };
    const std::u16string notPacked = u"Left as it is: NotPackedException: not packed by UPX";
    const std::u16string violation = u"Failed the test: Exception: compressed data violation";
    const Case cases[] = {
        {"pack a packed file", Op::Compress, 0, File::Packed, RowMark::LeftAsItIs,
         u"Left as it is: AlreadyPackedException: already packed by UPX",
         u"Done 0, left as it is 1, refused 0, failed 0, skipped 0"},
        {"pack a text file", Op::Compress, 1, File::Text, RowMark::Refused,
         u"Refused by the packer: UnknownExecutableFormatException",
         u"Done 0, left as it is 0, refused 1, failed 0, skipped 0"},
        {"unpack a plain file", Op::Decompress, 0, File::Plain, RowMark::LeftAsItIs, notPacked,
         u"Done 0, left as it is 1, refused 0, failed 0, skipped 0"},
        {"test a plain file", Op::Test, 2, File::Plain, RowMark::LeftAsItIs, notPacked,
         u"Done 0, left as it is 1, refused 0, failed 0, skipped 0"},
        {"list a plain file", Op::List, 0, File::Plain, RowMark::LeftAsItIs, notPacked,
         u"Done 0, left as it is 1, refused 0, failed 0, skipped 0"},
        {"test a damaged file", Op::Test, 0, File::Damaged, RowMark::Failed, violation,
         u"Done 0, left as it is 0, refused 0, failed 1, skipped 0"},
        {"test a damaged file, all output silenced", Op::Test, 3, File::Damaged, RowMark::Failed, violation,
         u"Done 0, left as it is 0, refused 0, failed 1, skipped 0"},
        {"test a packed file", Op::Test, 0, File::Packed, RowMark::Done, u"Done",
         u"Done 1, left as it is 0, refused 0, failed 0, skipped 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder / (c.file == File::Text ? "notes.txt" : "app.bin");
        fs::remove(file);
        writeFile(file, c.file == File::Text ? std::string("a text file, no program\n") : sample(30000, 5));
        if (c.file == File::Packed || c.file == File::Damaged) packFirst(file);
        if (c.file == File::Damaged) {
            std::string bytes = readFile(file);
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
            writeFile(file, bytes);
        }
        fresh();
        usePacker();
        addRows({file});
        setOptions(0, c.silence, 0);
        w().optDecompress.setValue(c.op == Op::Decompress);
        w().optTest.setValue(c.op == Op::Test);
        w().optList.setValue(c.op == Op::List);
        compress();

        EXPECT_EQ(w().lstFiles.rowMark(0), c.mark);
        EXPECT_EQ(w().lstFiles.rowToolTip(0), c.tip);
        const std::vector<BatchRun::RowResult> results{{c.mark, c.tip}};
        EXPECT_EQ(frm().run().rowResults(), results);
        const std::vector<LogLine> lines = log();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text.substr(0, c.counts.size()), c.counts) << narrow(lines.back().text);
        const bool fault = c.mark == RowMark::Refused || c.mark == RowMark::Failed;
        EXPECT_EQ(lines.back().colour, fault ? clrRed : clrGreen);
        // The log shows the packer's report, the error line among it,
        // unless told to show none of it.
        std::size_t upxLines = 0;
        for (const LogLine& l : lines) upxLines += l.text.rfind(u"upx: ", 0) == 0;
        EXPECT_EQ(upxLines, c.silence == 3 || c.mark == RowMark::Done ? 0u : 1u);
    }
}

// At its start a run clears the marks of the last one, at once for all
// rows; the row being packed shows so, the rows after it none yet, and
// the rows before it their results.
TEST_F(RowMarksTest, RowInProgressIsMarkedAndTheLastRunsMarksAreGone) {
    usePacker();
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(folder / ("f" + std::to_string(i) + ".bin"));
        writeFile(files.back(), sample(20000, 11 + i));
    }
    addRows(files);
    setOptions(0, 3, 0);
    compress();
    ASSERT_EQ(marks(), std::vector<RowMark>(3, RowMark::Done));
    ASSERT_EQ(w().lstFiles.resultClears, 1);

    // What the list and the run said each time the run served the window's
    // events while a packer ran.
    struct Seen {
        std::vector<RowMark> marks;
        std::u16string runningTip;
        std::vector<BatchRun::RowResult> results;
    };
    std::vector<Seen> seen;
    const std::string late = folder / "late.bin";
    writeFile(late, "late");
    platform::setPumpHook([&](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
        if (frm().console() && frm().console()->ProcessID() != 0) {
            const std::int32_t current = w().lstFiles.listIndex();
            seen.push_back({marks(), w().lstFiles.rowToolTip(current), frm().run().rowResults()});
            if (current == 1 && w().lstFiles.listCount() == 3) frm().lstFiles_OLEDragDrop({u16(late)});
        }
        if (timeoutMs != 0) platform::waitForAny(waitFor, timeoutMs < 0 ? 1000 : std::min(timeoutMs, 1000));
    });
    setKnob("FAKEUPX_SLEEP_MS", "30");
    compress();  // packed already: each has nothing to do
    platform::setPumpHook({});
    clearKnobs();

    EXPECT_EQ(w().lstFiles.resultClears, 2) << "one clearing per run";
    const RowMark L = RowMark::LeftAsItIs, R = RowMark::Running, N = RowMark::None;
    // The row dropped while row 1 is packed shows from row 2 on, with no mark.
    const std::vector<RowMark> expected[] = {{R, N, N}, {L, R, N}, {L, L, R, N}};
    for (std::size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const auto at = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
            return s.marks.size() > row && s.marks[row] == RowMark::Running;
        });
        ASSERT_NE(at, seen.end()) << "the row was never shown in progress";
        EXPECT_EQ(at->marks, expected[row]);
        EXPECT_EQ(at->runningTip, u"In progress");
        ASSERT_EQ(at->results.size(), 3u) << "the run's results cover the rows it had at its start";
        for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(at->results[r].mark, at->marks[r]) << r;
    }
    EXPECT_EQ(marks(), (std::vector<RowMark>{L, L, L, N}));
    for (const Seen& s : seen)
        EXPECT_EQ(std::count(s.marks.begin(), s.marks.end(), RowMark::Running), 1) << "one row in progress at a time";
}

}  // namespace
}  // namespace morvel::testing
