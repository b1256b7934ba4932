// The Compress action end to end: the stand-in packer, real files, the log's
// lines in order and in their colours.
#include <algorithm>
#include <filesystem>
#include <functional>

#include "capture/clsConsoleCapture.h"
#include "app/run_summary.h"
#include "common/decimal.h"
#include "logic_fixture.h"
#include "platform/path_limit.h"
#include "wide_entries.h"

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;
using controls::RowMark;

class BatchRunTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        usePacker();
        a = folder / "first file.bin";
        b = folder / "second.bin";
        aBytes = sample(20000, 7);
        bBytes = sample(50000, 3);
        writeFile(a, aBytes);
        writeFile(b, bBytes);
    }
    bool starts(const LogLine& line, std::u16string_view prefix) { return line.text.rfind(prefix, 0) == 0; }

    std::string a, b, aBytes, bBytes;
};

TEST_F(BatchRunTest, CompressesEveryRowWithBackupsAndLogsInOrder) {
    setOptions(8, 0, 1);
    const std::string missing = folder / "gone.bin";
    addRows({a, missing, b});
    compress();

    EXPECT_TRUE(w().messageBox.shown.empty());
    EXPECT_EQ(readFile(a + ".bak"), aBytes);
    EXPECT_EQ(readFile(b + ".bak"), bBytes);
    EXPECT_TRUE(isPacked(a));
    EXPECT_TRUE(isPacked(b));
    EXPECT_FALSE(fs::exists(missing + ".bak"));
    EXPECT_EQ(w().lstFiles.listIndex(), 2) << "the last row stays selected";
    EXPECT_EQ(frm().console(), nullptr);

    // Start line and its empty line, the packer's report, the finish line
    // and its empty line, per file.
    const std::vector<LogLine> lines = log();
    const std::u16string command = u16(packerPath()) + u" -9 ";
    std::size_t i = 0;
    for (const std::string& f : {a, missing, b}) {
        SCOPED_TRACE(f);
        ASSERT_LT(i, lines.size());
        if (f == missing) {
            EXPECT_EQ(lines[i].text, u"File not found: " + u16(missing));
            EXPECT_EQ(lines[i++].colour, clrRed);
            continue;
        }
        EXPECT_EQ(lines[i].text, u"Starting " + command + u"\"" + u16(f) + u"\"");
        EXPECT_EQ(lines[i++].colour, clrWhite);
        EXPECT_EQ(lines[i++].text, u"");
        EXPECT_EQ(lines[i].text, u"Backup copy: " + u16(f) + u".bak");
        EXPECT_EQ(lines[i++].colour, clrWhite);
        const std::size_t report = i;
        while (i < lines.size() && !starts(lines[i], u"Finished ")) ++i;
        ASSERT_LT(i, lines.size());
        ASSERT_GE(i - report, 8u) << "the packer's report is missing";
        EXPECT_EQ(lines[report].text, u"Morvel test stand-in packer 1.0 - NOT the real UPX");
        for (std::size_t k = 0; k < i - report; ++k) EXPECT_EQ(lines[report + k].colour, k < 4 ? clrGreen : clrWhite);
        EXPECT_EQ(lines[i].text, u"Finished " + u16(f));
        EXPECT_EQ(lines[i++].colour, clrGreen);
        EXPECT_EQ(lines[i++].text, u"");
    }
    ASSERT_EQ(i + 2, lines.size());
    EXPECT_EQ(lines[i].text, u"Finished all files");
    EXPECT_EQ(lines[i++].colour, clrRed);
    // The run summed up: the missing file was skipped.
    const std::int64_t before = static_cast<std::int64_t>(aBytes.size() + bBytes.size());
    const std::int64_t after = static_cast<std::int64_t>(readFile(a).size() + readFile(b).size());
    EXPECT_EQ(lines[i].text, u"Done 2, left as it is 0, refused 0, failed 0, skipped 1; 2 files changed: " +
                                 decimal(before) + u" bytes before, " + decimal(after) + u" after (" +
                                 shareText(before, after) + u"); 0.0 s");
    EXPECT_EQ(lines[i].colour, clrRed);
    for (const LogLine& l : lines) EXPECT_TRUE(l.centred) << narrow(l.text);

    // And back: decompression restores both files byte for byte.
    w().optDecompress.setValue(true);
    setOptions(8, 2, 0);
    compress();
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(readFile(b), bBytes);
}

// A path longer than the packer can be given is found by the walk and
// named at the run as too long, not as missing; the row is skipped, the
// file left as it is, and the run goes on. The longest path it takes is
// packed.
TEST_F(BatchRunTest, PathTooLongForThePackerIsSkippedAndSaysSo) {
    const platform::PathLimit limit = platform::packerPathLimit();
    std::vector<std::size_t> lengths = {limit.longest, limit.longest + 1};
#ifdef _WIN32
    lengths.push_back(300);
#endif
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        fresh();
        usePacker();
        setOptions(0, 0, 0);
        writeFile(a, aBytes);
        const std::string deep = folder / ("deep" + std::to_string(length));
        folder.folder("deep" + std::to_string(length));
        WideEntries entries(u16(deep));
        const std::u16string path = entries / entries.deepFile(length);
        ASSERT_EQ(platform::pathLength(path), length);
        w().chkSubfolders.setValue(1);
        frm().lstFiles_OLEDragDrop({u16(deep), u16(a)});
        ASSERT_EQ(w().lstFiles.rows, (std::vector<std::u16string>{path, u16(a)})) << "the walk lists the path";
        compress();

        EXPECT_TRUE(isPacked(a));
        const std::vector<LogLine> lines = log();
        ASSERT_FALSE(lines.empty());
        if (length <= limit.longest) {
            EXPECT_EQ(w().lstFiles.rowMark(0), RowMark::Done) << narrow(w().lstFiles.rowToolTip(0));
            EXPECT_EQ(lines[0].text, u"Starting " + u16(packerPath()) + u" -1 \"" + path + u"\"");
        } else {
            const std::u16string why = u"too long for the packer (" + decimal(static_cast<std::int64_t>(length)) +
                                       u" " + std::u16string(limit.unit) + u", at most " +
                                       decimal(static_cast<std::int64_t>(limit.longest)) + u")";
            EXPECT_EQ(lines[0].text, u"The path is " + why + u" - move the file to a shorter path: " + path);
            EXPECT_EQ(lines[0].colour, clrRed);
            EXPECT_EQ(w().lstFiles.rowMark(0), RowMark::Skipped);
            EXPECT_EQ(w().lstFiles.rowToolTip(0), u"Skipped: the path is " + why);
            EXPECT_EQ(w().lstFiles.rowMark(1), RowMark::Done);
            EXPECT_EQ(lines[1].text.rfind(u"Starting ", 0), 0u) << narrow(lines[1].text);
        }
        for (const LogLine& line : lines) EXPECT_EQ(line.text.find(u"File not found"), std::u16string::npos);
    }
}

TEST_F(BatchRunTest, BackupsOnlyInStateOne) {
    for (std::int16_t state : {0, 2}) {
        SCOPED_TRACE(state);
        fresh();
        usePacker();
        writeFile(a, aBytes);
        setOptions(0, 0, state);
        addRows({a});
        compress();
        EXPECT_FALSE(fs::exists(a + ".bak"));
        EXPECT_TRUE(isPacked(a));
    }
}

// The silence level picks the packer's switches and how much of its report
// the log shows.
TEST_F(BatchRunTest, SilenceLevels) {
    struct SilenceCase {
        std::int16_t silence;
        std::u16string switches;
        // Between the start line's empty line and the finish line: the
        // report's lines as the packer wrote them, nothing for the break
        // that ends its last line.
        std::size_t reportLines;
    };
    const SilenceCase cases[] = {
        {0, u"-1 ", 9},
        {1, u"-1 -q ", 5},
        {2, u"-1 -qq ", 0},
        {3, u"-1 ", 0},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.silence);
        fresh();
        usePacker();
        writeFile(a, aBytes);
        setOptions(0, c.silence, 0);
        addRows({a});
        compress();
        const std::vector<LogLine> lines = log();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0].text, u"Starting " + u16(packerPath()) + u" " + c.switches + u"\"" + u16(a) + u"\"");
        std::size_t finish = 2;
        while (finish < lines.size() && !starts(lines[finish], u"Finished ")) ++finish;
        EXPECT_EQ(finish - 2, c.reportLines);
    }
}

// The level box is editable. Typed text that names an entry selects it and
// the packer gets that level; any other text starts no run and asks, in
// red, for a level from the list. Other operations need no level.
TEST_F(BatchRunTest, TypedCompressionLevel) {
    struct TypedCase {
        std::u16string typed;
        bool decompress;
        std::int16_t selected;   // the box's entry afterwards; -1: none
        std::u16string switches;  // empty: no run
    };
    const TypedCase cases[] = {
        {u"7", false, 6, u"-7 "},
        {u" best ", false, 9, u"--best "},
        {u"BRUTE (very slow!)", false, 10, u"--brute "},
        {u"0", false, -1, u""},
        {u"", false, -1, u""},
        {u"7 please", false, -1, u""},
        {u"10", false, -1, u""},
        {u"fastest", true, -1, u"-d "},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(narrow(c.typed));
        fresh();
        usePacker();
        writeFile(a, aBytes);
        setOptions(0, 3, 0);
        if (c.decompress) w().optDecompress.setValue(true);
        w().cboCompression.type(u"\b" + c.typed);
        addRows({a});
        compress();
        EXPECT_EQ(w().cboCompression.listIndex(), c.selected);
        EXPECT_TRUE(w().messageBox.shown.empty());
        const std::vector<LogLine> lines = log();
        ASSERT_FALSE(lines.empty());
        if (c.switches.empty()) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text,
                      u"The compression level \"" + c.typed + u"\" is not one of the list - choose a level from the list");
            EXPECT_EQ(lines[0].colour, clrRed);
            EXPECT_EQ(readFile(a), aBytes);
            continue;
        }
        EXPECT_EQ(lines[0].text, u"Starting " + u16(packerPath()) + u" " + c.switches + u"\"" + u16(a) + u"\"");
        EXPECT_EQ(isPacked(a), !c.decompress);
    }
}

// The silence box is editable too, and typed text is taken as in the level
// box, for every operation: text that names an entry selects it, any other
// starts no run.
TEST_F(BatchRunTest, TypedSilenceLevel) {
    struct TypedCase {
        std::u16string typed;
        bool decompress;
        std::int16_t selected;    // the box's entry afterwards; -1: none
        std::u16string switches;  // empty: no run
    };
    const TypedCase cases[] = {
        {u"warning (silence warnings)", false, 1, u"-1 -q "},
        {u"  Error (Silence errors) ", true, 2, u"-d -qq "},
        {u"Warning", false, -1, u""},
        {u"2", false, -1, u""},
        {u"", false, -1, u""},
        {u"quiet", true, -1, u""},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(narrow(c.typed));
        fresh();
        usePacker();
        writeFile(a, aBytes);
        setOptions(0, 0, 0);
        if (c.decompress) w().optDecompress.setValue(true);
        w().cboSilence.type(std::u16string(w().cboSilence.text().size(), u'\b') + c.typed);
        ASSERT_EQ(w().cboSilence.text(), c.typed);
        addRows({a});
        compress();
        EXPECT_EQ(w().cboSilence.listIndex(), c.selected);
        EXPECT_TRUE(w().messageBox.shown.empty());
        const std::vector<LogLine> lines = log();
        ASSERT_FALSE(lines.empty());
        if (c.switches.empty()) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text,
                      u"The silence level \"" + c.typed + u"\" is not one of the list - choose a level from the list");
            EXPECT_EQ(lines[0].colour, clrRed);
            EXPECT_EQ(readFile(a), aBytes);
            continue;
        }
        EXPECT_EQ(lines[0].text, u"Starting " + u16(packerPath()) + u" " + c.switches + u"\"" + u16(a) + u"\"");
    }
}

TEST_F(BatchRunTest, PackerWithNothingToDoStillGetsItsFinishLine) {
    setOptions(0, 0, 0);
    addRows({a, a});  // the second pass finds it packed already
    compress();
    const std::vector<LogLine> lines = log();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const LogLine& l) { return starts(l, u"upx: ") && l.colour == clrRed; }))
        << "the packer's error line is not red";
    const auto all = texts(lines);
    EXPECT_EQ(std::count(all.begin(), all.end(), u"Finished " + u16(a)), 2);
    EXPECT_EQ(all[all.size() - 2], u"Finished all files");
    const auto after = static_cast<std::int64_t>(readFile(a).size());
    EXPECT_EQ(all.back(), u"Done 1, left as it is 1, refused 0, failed 0, skipped 0; 1 file changed: 20000 bytes "
                          u"before, " + decimal(after) + u" after (" + shareText(20000, after) + u"); 0.0 s");
    EXPECT_EQ(w().lstFiles.rowMark(0), controls::RowMark::Done);
    EXPECT_EQ(w().lstFiles.rowMark(1), controls::RowMark::LeftAsItIs);
    EXPECT_EQ(w().lstFiles.rowToolTip(1), u"Left as it is: AlreadyPackedException: already packed by UPX");
}

TEST_F(BatchRunTest, MissingPackerOnlyShowsTheMessage) {
    w().txtUPXSource.setText(u16(folder / "nowhere") + platform::pathSeparator() + u"upx");
    addRows({a});
    compress();
    ASSERT_EQ(w().messageBox.boxes.size(), 1u);
    EXPECT_EQ(w().messageBox.boxes[0].text, u"Cannot find the uxp.exe - cannot continue with compression.");
    EXPECT_EQ(w().messageBox.boxes[0].title, u"Error!");
    EXPECT_EQ(w().messageBox.boxes[0].style, controls::kMbCritical);
    EXPECT_EQ(w().rtbLog.textLength(), 0);
    EXPECT_EQ(readFile(a), aBytes);
}

// Run after run with backups on, the original is never lost: a backup that
// differs from the file is kept and the new copy goes beside it; one that
// holds the same bytes makes a copy unnecessary.
TEST_F(BatchRunTest, BackupsNeverReplaceAnEarlierOne) {
    struct Step {
        const char* what;
        bool decompress;
        std::u16string backupLine;  // the white line after the start line
        bool packedAfter;
    };
    const std::u16string file = u16(a);
    const Step steps[] = {
        {"first pack", false, u"Backup copy: " + file + u".bak", true},
        {"packing the packed file", false, u"Backup copy: " + file + u".bak.1", true},
        {"and once more", false, u"An identical backup exists: " + file + u".bak.1 - no new copy made", true},
        {"unpacking", true, u"An identical backup exists: " + file + u".bak.1 - no new copy made", false},
        {"packing the original again", false, u"An identical backup exists: " + file + u".bak - no new copy made",
         true},
    };
    addRows({a});
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.decompress) w().optDecompress.setValue(true);
        else w().optCompress.setValue(true);
        setOptions(0, 3, 1);
        const std::size_t before = log().size();
        compress();
        const std::vector<LogLine> lines = log();
        ASSERT_GE(lines.size(), before + 3);
        EXPECT_EQ(lines[before + 2].text, step.backupLine);
        EXPECT_EQ(lines[before + 2].colour, clrWhite);
        EXPECT_EQ(isPacked(a), step.packedAfter);
        EXPECT_EQ(readFile(a + ".bak"), aBytes) << "the original's backup changed";
    }
    EXPECT_TRUE(isPacked(a + ".bak.1"));
    EXPECT_FALSE(fs::exists(a + ".bak.2"));
}

// A file that cannot be backed up is not packed; it gets a red line, and
// the run goes on with the next file. No message box: the run goes on.
TEST_F(BatchRunTest, FileThatCannotBeBackedUpIsLeftAndTheRunGoesOn) {
    struct BackupFailure {
        const char* what;
        std::function<void()> arrange;
        std::u16string reason;  // part of the red line
    };
    const BackupFailure cases[] = {
        {"the backup's name is a folder", [&] { fs::create_directory(a + ".bak"); }, u"it is a folder"},
        {"no free name left",
         [&] {
             writeFile(a + ".bak", "other");
             for (int n = 1; n <= 999; ++n) writeFile(a + ".bak." + std::to_string(n), "other");
         },
         u"Cannot find a free name for the backup of " + u16(a)},
    };
    for (const BackupFailure& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder / "first file.bin.bak");
        for (int n = 1; n <= 999; ++n) fs::remove(a + ".bak." + std::to_string(n));
        fresh();
        usePacker();
        writeFile(a, aBytes);
        writeFile(b, bBytes);
        fs::remove(b + ".bak");
        c.arrange();
        setOptions(0, 3, 1);
        addRows({a, b});
        compress();
        EXPECT_TRUE(w().messageBox.shown.empty());
        EXPECT_EQ(readFile(a), aBytes) << "packed without its backup";
        EXPECT_TRUE(isPacked(b)) << "the next file was not packed";
        EXPECT_EQ(readFile(b + ".bak"), bBytes);
        const std::vector<LogLine> lines = log();
        const std::u16string start = u"Cannot back up " + u16(a) + u": ";
        const auto red = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) { return starts(l, start); });
        ASSERT_NE(red, lines.end());
        EXPECT_EQ(red->colour, clrRed);
        EXPECT_NE(red->text.find(c.reason), std::u16string::npos) << narrow(red->text);
        EXPECT_TRUE(red->text.ends_with(u" - the file is not packed")) << narrow(red->text);
        const auto all = texts(lines);
        EXPECT_EQ(std::count(all.begin(), all.end(), u"Finished " + u16(a)), 0);
        EXPECT_EQ(std::count(all.begin(), all.end(), u"Finished " + u16(b)), 1);
        EXPECT_EQ(frm().console(), nullptr);
    }
}

// After the message box the run ends as any run does: the closing line and
// the summary, the failed row saying why.
TEST_F(BatchRunTest, PackerThatCannotBeStartedStopsTheRun) {
    const std::string notProgram = folder / "upx";
    writeFile(notProgram, "not a program");
    w().txtUPXSource.setText(u16(notProgram));
    setOptions(0, 0, 0);
    addRows({a, b});
    compress();
    ASSERT_EQ(w().messageBox.shown.size(), 1u);
    EXPECT_NE(w().messageBox.shown[0].find(u"-2147221102"), std::u16string::npos);
    EXPECT_NE(w().messageBox.shown[0].find(u"An error occured while launching the process"), std::u16string::npos);
    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 6u)
        << "start line, its empty line, the packer and the system's reason, the error, the closing lines";
    const std::u16string cannotStart = u"Cannot start the packer " + u16(notProgram) + u": ";
    EXPECT_EQ(lines[2].text.substr(0, cannotStart.size()), cannotStart) << narrow(lines[2].text);
    EXPECT_GT(lines[2].text.size(), cannotStart.size()) << "the system's reason follows";
    EXPECT_EQ(lines[2].colour, clrRed);
    EXPECT_EQ(lines[3].text, w().messageBox.shown[0]);
    EXPECT_EQ(lines[3].colour, clrRed);
    EXPECT_EQ(lines[4].text, u"Finished all files");
    EXPECT_EQ(lines[5].text, u"Done 0, left as it is 0, refused 0, failed 1, skipped 1; no file changed in size; 0.0 s");
    EXPECT_EQ(lines[5].colour, clrRed);
    EXPECT_EQ(w().lstFiles.rowToolTip(0), u"Failed: c" + lines[2].text.substr(1));
    EXPECT_EQ(w().lstFiles.rowToolTip(1), u"Not processed: the run ended on an error");
    EXPECT_EQ(readFile(b), bBytes);
}

TEST_F(BatchRunTest, RowsDroppedDuringARunWaitForTheNextRun) {
    setKnob("FAKEUPX_SLEEP_MS", "300");
    setOptions(0, 3, 0);
    addRows({a});
    duringTheRun(100, [&] { frm().lstFiles_OLEDragDrop({u16(b)}); });
    compress();
    EXPECT_EQ(w().lstFiles.listCount(), 2);
    EXPECT_EQ(w().lstFiles.listIndex(), 0);
    EXPECT_EQ(readFile(b), bBytes);
    const auto all = texts(log());
    EXPECT_EQ(std::count(all.begin(), all.end(), u"Finished " + u16(b)), 0);
}

TEST_F(BatchRunTest, EmptyListWritesOnlyTheClosingLines) {
    setOptions(0, 0, 0);
    compress();
    const std::vector<LogLine> lines = log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, u"Finished all files");
    EXPECT_EQ(lines[0].colour, clrRed);
    EXPECT_EQ(lines[1].text, u"Done 0, left as it is 0, refused 0, failed 0, skipped 0; no file changed in size; 0.0 s");
    EXPECT_EQ(lines[1].colour, clrGreen);
}

// The close is served inside the run: the settings are saved, the packer
// is ended (it would hang for a day) with its half-written temporary removed,
// and the program ends there; should the end return, the run starts no
// further file.
TEST_F(BatchRunTest, CloseDuringARunSavesEndsThePackerAndEnds) {
    setKnob("FAKEUPX_WRITE_PAUSE_MS", "86400000");
    start();
    usePacker();
    addRows({a, b});
    const std::string temporary = fs::path(a).replace_extension(".upx").string();
    bool duringRun = false, savedBeforeEnd = false, temporaryAtEnd = true;
    std::vector<std::u16string> logAtEnd;
    w().programEnd.onEnd = [&] {
        duringRun = frm().console() != nullptr;
        savedBeforeEnd = fs::exists(folder / "Settings.ini");
        temporaryAtEnd = fs::exists(temporary);
        logAtEnd = texts(log());
    };
    // Once the packer has begun its temporary, however slowly it starts.
    stepsDuringTheRun({{300, [&] { frm().Form_Unload(); }, [&] { return fs::exists(temporary); }}});
    compress();
    EXPECT_EQ(w().programEnd.ends, 1);
    EXPECT_TRUE(duringRun);
    EXPECT_TRUE(savedBeforeEnd);
    EXPECT_FALSE(temporaryAtEnd) << "the ended packer's temporary was still there when the program ended";
    EXPECT_EQ(std::count(logAtEnd.begin(), logAtEnd.end(), u"Removed the stopped packer's temporary file " + u16(temporary)), 1);
    EXPECT_EQ(w().lstFiles.rowToolTip(0),
              u"Stopped: its packer was ended; its temporary file " + u16(temporary) + u" was removed");
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(readFile(b), bBytes);
    const auto all = texts(log());
    EXPECT_EQ(std::count(all.begin(), all.end(), u"Starting " + u16(packerPath()) + u" -1 \"" + u16(b) + u"\""), 0)
        << "a further file was started after the close";
    EXPECT_EQ(frm().console(), nullptr);
}

}  // namespace
}  // namespace morvel::testing
