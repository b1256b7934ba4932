// Several packers at once: the log reads as that of one packer, the same
// file is never packed twice at once, and Stop and close end them all.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/batch_run.h"
#include "capture/clsConsoleCapture.h"
#include "logic_fixture.h"

#ifdef _WIN32
#include <tlhelp32.h>
#else
#include "process_usage.h"
#endif

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;
using controls::RowMark;

// Processes whose parent is this one and that have not ended.
int runningChildren() {
    int count = 0;
#ifdef _WIN32
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        count += entry.th32ParentProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
#else
    count = childrenOfThisProcess(false);
#endif
    return count;
}

// The stand-in's record of its runs: "+ NAME" at a start, "- NAME" at an end.
std::vector<std::pair<char, std::string>> spans(const std::string& path) {
    std::vector<std::pair<char, std::string>> out;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 2) out.emplace_back(line[0], line.substr(2));
    }
    return out;
}

class ParallelRunTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        spanLog = folder / "spans.txt";
    }
    // A fresh window over the rows, with the run's time fixed, so that two
    // runs' summaries read alike.
    void prepare(const std::vector<std::string>& rows, std::int32_t packers, std::int16_t silence = 0,
                 std::int16_t backups = 0) {
        fresh();
        usePacker();
        setOptions(0, silence, backups);
        addRows(rows);
        frm().lstFiles_ChoosePackers(packers);
        frm().run().setClock([] { return std::chrono::steady_clock::time_point{}; });
    }
    std::string spanLog;
};

// What a run showed: the log and every row's mark and tip.
struct Outcome {
    std::vector<LogLine> lines;
    std::vector<BatchRun::RowResult> rows;
};

TEST_F(ParallelRunTest, LogAndMarksAreThoseOfOnePacker) {
    // Files that end out of order: a later one sleeps less. Done, refused
    // (a .txt), left as it is (empty), missing, and without the backup it
    // needs (its .bak is a folder), when backups are on.
    struct File {
        const char* name;
        std::string bytes;
    };
    const File files[] = {
        {"slow@120.bin", sample(30000, 3)}, {"refused@60.txt", "text"}, {"empty@40.bin", ""},
        {"gone.bin", ""},                   {"nobackup@10.bin", sample(9000, 5)}, {"quick@0.bin", sample(20000, 7)},
    };
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> knobs;
        std::int16_t silence;
        std::int16_t backups;
        bool packerCannotStart = false;  // a file that is no program
    };
    const Case cases[] = {
        {"plain, with backups", {}, 0, 1},
        {"crashing packer", {{"FAKEUPX_SIGNAL", "11"}}, 0, 0},
        {"invalid bytes in the output", {{"FAKEUPX_BINARY", "1"}}, 0, 0},
        {"a line cut across reads", {{"FAKEUPX_NO_NEWLINES", "10000"}}, 0, 0},
        {"a line per write", {{"FAKEUPX_LINE_DELAY_MS", "0"}}, 0, 0},
        {"silence 1", {}, 1, 0},
        {"silence 2", {}, 2, 0},
        {"silence 3", {}, 3, 0},
        {"a packer that cannot start", {}, 0, 1, true},
    };
    folder.folder("files");
    const fs::path dir = folder / "files";
    const auto runWith = [&](const Case& c, std::int32_t packers) {
        fs::remove_all(dir);
        fs::create_directory(dir);
        std::vector<std::string> rows;
        for (const File& f : files) {
            const std::string path = (dir / f.name).string();
            rows.push_back(path);
            if (std::string_view(f.name) == "gone.bin") continue;
            writeFile(path, f.bytes);
            if (std::string_view(f.name).starts_with("nobackup")) fs::create_directory(path + ".bak");
        }
        prepare(rows, packers, c.silence, c.backups);
        if (c.packerCannotStart) {
            const std::string notProgram = folder / "upx";
            writeFile(notProgram, "not a program");
            w().txtUPXSource.setText(u16(notProgram));
        }
        for (const auto& [knob, value] : c.knobs) setKnob(knob, value);
        setKnob("FAKEUPX_SLEEP_NAMED", "1");
        compress();
        clearKnobs();
        return Outcome{log(), frm().run().rowResults()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome one = runWith(c, 1);
        const Outcome four = runWith(c, 4);
        ASSERT_FALSE(four.lines.empty());
        EXPECT_EQ(four.lines.front(), (LogLine{u"Running 4 packers at once", clrWhite, true}));
        const std::vector<LogLine> rest(four.lines.begin() + 1, four.lines.end());
        EXPECT_EQ(rest, one.lines);
        EXPECT_EQ(four.rows, one.rows);
        EXPECT_EQ(frm().console(), nullptr);
    }
}

// A finished file's held block, near a megabyte of its packer's output,
// goes to the log a pass at a time with the window's events between; its
// row's mark comes once the whole block is shown, and its row is the
// selected one meanwhile.
TEST_F(ParallelRunTest, HeldBlockIsShownInPiecesWithEventsBetween) {
    const std::vector<std::string> rows{folder / "first@200.bin", folder / "second@0.bin"};
    for (std::size_t i = 0; i < rows.size(); ++i) writeFile(rows[i], sample(20000, static_cast<unsigned>(i + 3)));
    prepare(rows, 2);
    // Every look at the clock is a millisecond on, so that a pass ends
    // after a few hundred lines however fast the log takes them.
    frm().run().setShowClock([t = std::chrono::steady_clock::time_point{}]() mutable {
        return t += std::chrono::milliseconds(1);
    });
    setKnob("FAKEUPX_WRITE_MB", "1");
    setKnob("FAKEUPX_SLEEP_NAMED", "1");
    bool partway = false, markedEarly = false, otherRowSelected = false, overdue = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    platform::setPumpHook([&](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
        platform::waitForAny(waitFor, timeoutMs < 0 || timeoutMs > 100 ? 100 : timeoutMs);
        if (!overdue && std::chrono::steady_clock::now() > deadline) {
            overdue = true;
            close();
        }
        std::u16string_view all = w().rtbLog.all;
        while (!all.empty() && (all.back() == u'\n' || all.back() == u'\r')) all.remove_suffix(1);
        const std::u16string_view lastLine = all.substr(all.find_last_of(u'\n') + 1);
        if (!lastLine.starts_with(u"filler line") || w().lstFiles.rowMark(0) != RowMark::Done) return;
        partway = true;
        markedEarly = markedEarly || w().lstFiles.rowMark(1) != RowMark::Running;
        otherRowSelected = otherRowSelected || w().lstFiles.listIndex() != 1;
    });
    compress();
    platform::setPumpHook({});
    clearKnobs();
    ASSERT_FALSE(overdue) << "the run did not end within 60 s";
    EXPECT_TRUE(partway) << "no window event ran while the second file's block was being shown";
    EXPECT_FALSE(markedEarly) << "the second row had its mark before its block was all shown";
    EXPECT_FALSE(otherRowSelected) << "another row was selected while the second file's block was shown";
    EXPECT_EQ(w().lstFiles.rowMark(1), RowMark::Done);
    const auto lines = log();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4].text, u"Finished " + u16(rows[1]));
}

// As many packers as a run may have, all at work at once: every one's
// output and end is seen (on Windows more than one wait of the system can
// watch), and the run's passes wait between the packers' outputs.
TEST_F(ParallelRunTest, EveryPackerOfTheMostIsServed) {
    constexpr int kPackers = BatchRun::kMostPackers;
    std::vector<std::string> rows;
    for (int i = 0; i < kPackers; ++i) {
        rows.push_back(folder / ("f" + std::to_string(i) + ".bin"));
        writeFile(rows.back(), sample(2000, static_cast<unsigned>(i + 3)));
    }
    prepare(rows, kPackers);
    setKnob("FAKEUPX_SPAN_LOG", spanLog.c_str());
    // None ends before all have started.
    setKnob("FAKEUPX_AWAIT_STARTS", std::to_string(kPackers).c_str());
    int instant = 0;
    bool overdue = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    platform::setPumpHook([&](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
        if (timeoutMs == 0) ++instant;
        else platform::waitForAny(waitFor, timeoutMs < 0 || timeoutMs > 100 ? 100 : timeoutMs);
        if (!overdue && std::chrono::steady_clock::now() > deadline) {
            overdue = true;
            close();
        }
    });
    compress();
    platform::setPumpHook({});
    clearKnobs();
    ASSERT_FALSE(overdue) << "the run did not end within 120 s";
    const auto recorded = spans(spanLog);
    const auto firstEnd =
        std::find_if(recorded.begin(), recorded.end(), [](const auto& e) { return e.first == '-'; });
    EXPECT_EQ(std::count_if(recorded.begin(), firstEnd, [](const auto& e) { return e.first == '+'; }), kPackers)
        << "not every packer was at work at once";
    const auto& results = frm().run().rowResults();
    ASSERT_EQ(results.size(), rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(results[row].mark, RowMark::Done) << rows[row] << ": " << narrow(results[row].tip);
    // A pass that reads runs the events at once; one that has nothing to
    // read waits. Each packer writes twice (its banner, its report).
    EXPECT_LE(instant, 4 * kPackers) << "passes that did not wait: a busy loop";
}

// The same file through the same path, a link and a hard link, and a
// file whose packer's temporary has the same name ("same@150.upx"): never
// two packers on them at once; the other files go on meanwhile. The packer
// refuses the .txt files: one that packs a file renames a new one over it,
// and a hard link then leads to a file of its own.
TEST_F(ParallelRunTest, SameFileOrTemporaryIsNeverPackedTwiceAtOnce) {
    const std::string file = folder / "same@150.txt", other = folder / "other@0.txt";
    writeFile(file, sample(30000, 3));
    writeFile(other, sample(30000, 4));
    std::vector<std::string> sameFile{file, file};
    const std::string hard = folder / "hard@150.txt";
    fs::create_hard_link(file, hard);
    sameFile.push_back(hard);
#ifndef _WIN32
    const std::string soft = folder / "soft@150.txt";
    fs::create_symlink(file, soft);
    sameFile.push_back(soft);
#endif
    std::vector<std::string> rows = sameFile;
    rows.insert(rows.begin() + 2, other);
    const std::string sameTemporary = folder / "same@150.dat";
    writeFile(sameTemporary, sample(30000, 5));
    rows.push_back(sameTemporary);
    prepare(rows, 4);
    setKnob("FAKEUPX_SPAN_LOG", spanLog.c_str());
    setKnob("FAKEUPX_SLEEP_NAMED", "1");
    // The first packer on the file goes on only once a second packer is at
    // work: the other file's, if it did not wait. No start-up time of the
    // packers can then decide the order.
    setKnob("FAKEUPX_AWAIT_STARTS", "2");
    compress();

    // Each group's packers at work, never more than one at a time.
    const std::vector<std::set<std::string>> groups{{sameFile.begin(), sameFile.end()}, {file, sameTemporary}};
    std::vector<int> atWork(groups.size(), 0);
    bool otherDuringFile = false;
    const auto recorded = spans(spanLog);
    for (const auto& [mark, name] : recorded) {
        if (name == other) otherDuringFile = otherDuringFile || atWork[0] > 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].count(name) == 0) continue;
            atWork[g] += mark == '+' ? 1 : -1;
            EXPECT_LE(atWork[g], 1) << "two packers at once on " << name << (g == 0 ? "" : "'s temporary");
        }
    }
    EXPECT_EQ(recorded.size(), 2 * rows.size());
    EXPECT_TRUE(otherDuringFile) << "the other file waited for the same file's packers";
    const auto& results = frm().run().rowResults();
    ASSERT_EQ(results.size(), rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(results[row].mark, rows[row] == sameTemporary ? RowMark::Done : RowMark::Refused)
            << rows[row] << ": " << narrow(results[row].tip);
    }
}

// Stop with several packers at work: the first lets them finish and starts
// no more, the second ends them; either way every row has its mark, and
// closing the window ends them too. Nothing is left running, and packers
// slow to obey are all asked to end before any is killed.
TEST_F(ParallelRunTest, StopAndCloseEndEveryPacker) {
    struct Case {
        const char* what;
        const char* knob;  // what makes the packers take their time
        int stops;         // 0: the window is closed
        RowMark begun;     // the mark of the files whose packers ran
        std::u16string stopLine;
        bool slowToEnd = false;  // SIGTERM is obeyed once all three have it
    };
    const Case cases[] = {
        {"one Stop", "FAKEUPX_SLEEP_MS", 1, RowMark::Done, u"Stopped after "},
        {"two Stops", "FAKEUPX_WRITE_PAUSE_MS", 2, RowMark::Stopped,
         u"Stopped: 3 packers were ended; 5 files not processed"},
        {"close", "FAKEUPX_WRITE_PAUSE_MS", 0, RowMark::Stopped, u""},
        {"two Stops, packers slow to end", "FAKEUPX_WRITE_PAUSE_MS", 2, RowMark::Stopped,
         u"Stopped: 3 packers were ended; 5 files not processed", true},
        {"close, packers slow to end", "FAKEUPX_WRITE_PAUSE_MS", 0, RowMark::Stopped, u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(spanLog);
        std::vector<std::string> rows;
        for (int i = 0; i < 8; ++i) {
            rows.push_back(folder / ("f" + std::to_string(i) + ".bin"));
            writeFile(rows.back(), sample(40000, static_cast<unsigned>(i + 3)));
        }
        prepare(rows, 3);
        setKnob("FAKEUPX_SPAN_LOG", spanLog.c_str());
        setKnob(c.knob, c.stops == 1 ? "400" : "86400000");
        if (c.slowToEnd) setKnob("FAKEUPX_TERM_WAITS", "3");
        const auto threeStarted = [&] {
            const auto s = spans(spanLog);
            return std::count_if(s.begin(), s.end(), [](const auto& e) { return e.first == '+'; }) == 3;
        };
        std::vector<Timed> steps;
        if (c.stops == 0) steps.push_back({0, [&] { close(); }, threeStarted});
        for (int i = 0; i < c.stops; ++i) steps.push_back({0, [&] { compress(); }, i == 0 ? std::function<bool()>(threeStarted) : nullptr});
        stepsDuringTheRun(steps);
        compress();
        platform::setPumpHook({});
        clearKnobs();

        const auto recorded = spans(spanLog);
        EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(), [](const auto& e) { return e.first == '+'; }), 3)
            << "a packer started after the first Stop";
#ifndef _WIN32
        if (c.slowToEnd) {
            EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(), [](const auto& e) { return e.first == 'E'; }), 3)
                << "a packer was killed before every packer was asked to end";
        }
#endif
        EXPECT_EQ(runningChildren(), 0) << "a packer is still running";
        EXPECT_EQ(frm().console(), nullptr);
        const auto& results = frm().run().rowResults();
        ASSERT_EQ(results.size(), rows.size());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(results[row].mark, row < 3 ? c.begun : RowMark::Skipped) << narrow(results[row].tip);
            if (row >= 3) {
                EXPECT_EQ(results[row].tip, u"Not processed: the run was stopped");
            }
            EXPECT_EQ(results[row].tip, w().lstFiles.rowToolTip(static_cast<std::int32_t>(row)));
        }
        for (std::size_t row = 0; row < 3; ++row) {
            EXPECT_FALSE(fs::exists(fs::path(rows[row]).replace_extension(".upx"))) << "a temporary was left";
        }
        if (c.stops > 0) {
            const auto all = log();
            const auto line = std::find_if(all.begin(), all.end(),
                                           [](const LogLine& l) { return l.text.starts_with(u"Stopped"); });
            ASSERT_NE(line, all.end());
            EXPECT_TRUE(line->text.starts_with(c.stopLine)) << narrow(line->text);
            if (c.stops == 1) {
                EXPECT_EQ(line->text, u"Stopped after " + u16(rows[2]) + u": 5 files not processed");
            }
        }
    }
}

#ifndef _WIN32
// The packer's file replaced by one that is no program in the middle of a
// run (Windows keeps a running program's file): the packers that cannot
// start end the run with one message box, and every row has its mark.
TEST_F(ParallelRunTest, PackerGoneInTheMiddleEndsTheRunOnce) {
    const std::string packer = folder / "upx";
    fs::copy_file(packerPath(), packer);
    folder.folder("files");
    std::vector<std::string> rows;
    for (int k = 0; k < 12; ++k) {
        rows.push_back((fs::path(folder / "files") / ("f" + std::to_string(k) + "@300.bin")).string());
        writeFile(rows.back(), sample(4000, k));
    }
    prepare(rows, 4);
    w().txtUPXSource.setText(u16(packer));
    setKnob("FAKEUPX_SLEEP_NAMED", "1");
    duringTheRun(150, [&] {
        fs::remove(packer);
        writeFile(packer, "not a program");
        fs::permissions(packer, fs::perms::owner_all);
    });
    compress();
    EXPECT_EQ(w().messageBox.shown.size(), 1u) << "one message box for the run's error";
    const auto all = texts(log());
    ASSERT_FALSE(w().messageBox.shown.empty());
    EXPECT_EQ(std::count(all.begin(), all.end(), w().messageBox.shown[0]), 1);
    EXPECT_GE(std::count(all.begin(), all.end(), u"Finished " + u16(rows[0])), 1) << "the first files were packed";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const RowMark mark = frm().run().rowResults()[row].mark;
        EXPECT_TRUE(mark != RowMark::None && mark != RowMark::Running) << "row " << row;
    }
    EXPECT_EQ(runningChildren(), 0);
}
#endif

}  // namespace
}  // namespace morvel::testing
