// Each row of the list shows what became of its file in the latest run that
// reached it, as a mark and a tool tip; one line after the closing line
// sums the run up.
#include <filesystem>

#include "common/decimal.h"
#include "logic_fixture.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;
using controls::RowMark;

class RowMarksTest : public LogicTest {};

TEST_F(RowMarksTest, MixedRunMarksEveryRowAndSumsUp) {
    usePacker();
    const std::string packed = folder / "packed.bin", plain = folder / "plain.bin", missing = folder / "gone.bin",
                      noBackup = folder / "nobackup.bin";
    writeFile(packed, sample(30000, 3));
    addRows({packed});
    setOptions(0, 3, 0);
    compress();  // packed.bin is packed now, so the next run's packer refuses it
    ASSERT_TRUE(isPacked(packed));
    const std::string plainBytes = sample(50000, 5);
    writeFile(plain, plainBytes);
    writeFile(noBackup, sample(10000, 7));
    fs::create_directory(noBackup + ".bak");
    addRows({plain, missing, noBackup});
    setOptions(0, 3, 1);
    compress();

    struct Row {
        RowMark mark;
        std::u16string tip;
    };
    const Row expected[] = {
        {RowMark::Refused, u"Refused by the packer (exit code 1)"},
        {RowMark::Done, u"Done: 50000 bytes before, " + decimal(static_cast<std::int64_t>(readFile(plain).size())) +
                            u" after"},
        {RowMark::Skipped, u"Skipped: file not found"},
        {RowMark::Skipped, u"Skipped, no backup copy: Cannot write the backup " + u16(noBackup) +
                               u".bak: it is a folder"},
    };
    for (std::int32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(w().lstFiles.rowMark(row), expected[row].mark);
        EXPECT_EQ(w().lstFiles.rowToolTip(row), expected[row].tip);
        EXPECT_EQ(w().lstFiles.list(row).find(u"Refused"), std::u16string::npos) << "the row's text changed";
    }
    const std::vector<LogLine> lines = log();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].text, u"Finished all files");
    EXPECT_EQ(lines.back().text, u"Done 1, refused 1, failed 0, skipped 2; 1 file changed: 50000 bytes before, " +
                                     decimal(static_cast<std::int64_t>(readFile(plain).size())) + u" after");
    EXPECT_EQ(lines.back().colour, clrRed);

    // The next run replaces each row's mark with its own result; a row
    // dropped during the run keeps none.
    fs::remove(noBackup + ".bak");
    writeFile(missing, sample(20000, 9));
    setOptions(0, 3, 0);
    const std::string late = folder / "late.bin";
    writeFile(late, "late");
    setKnob("FAKEUPX_SLEEP_MS", "100");
    duringTheRun(50, [&] { frm().lstFiles_OLEDragDrop({u16(late)}); });
    compress();
    const RowMark after[] = {RowMark::Refused, RowMark::Refused, RowMark::Done, RowMark::Done, RowMark::None};
    for (std::int32_t row = 0; row < 5; ++row) EXPECT_EQ(w().lstFiles.rowMark(row), after[row]) << row;
    EXPECT_EQ(w().lstFiles.rowToolTip(4), u"");
    EXPECT_EQ(log().back().text.substr(0, 38), u"Done 2, refused 2, failed 0, skipped 0");
}

}  // namespace
}  // namespace morvel::testing
