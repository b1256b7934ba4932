// Stop: during a run the Compress button reads "Stop" (Esc does the same).
// The first Stop lets the current file finish and starts no further one;
// the second ends the packer at once. Then the button reads "Compress"
// again and the next click starts a fresh run.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/batch_run.h"
#include "app/run_summary.h"
#include "common/decimal.h"
#include "logic_fixture.h"

#ifndef _WIN32
#include <sys/wait.h>

#include <cerrno>
#endif

namespace morvel::testing {
namespace {

namespace fs = std::filesystem;

class StopTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        usePacker();
        setOptions(0, 0, 0);
        for (const char* name : {"one.bin", "two.bin", "three.bin"}) {
            const std::string path = folder / name;
            writeFile(path, sample(40000, static_cast<unsigned>(files.size() + 3)));
            files.push_back(path);
            bytes.push_back(readFile(path));
        }
        addRows(files);
    }
    bool has(const std::u16string& text, std::uint32_t colour) {
        const std::vector<LogLine> lines = log();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const LogLine& l) { return l.text == text && l.colour == colour; });
    }
    // The temporary the packer takes first: the last extension replaced.
    static std::string temporaryOf(const std::string& file) {
        return fs::path(file).replace_extension(".upx").string();
    }
    std::vector<std::string> files, bytes;
};

struct StopCase {
    const char* packer;
    std::vector<std::pair<const char*, const char*>> knobs;
    int stops;               // Stops given, 300 ms apart, from 300 ms into the run
    bool byEscape;           // the Esc key in place of the button
    bool firstPacked;        // the first file, after the run
    bool temporaryBegun;     // the packer had begun the first file's temporary
};

const StopCase kCases[] = {
    // The first Stop: the file in progress finishes.
    {"sleeping", {{"FAKEUPX_SLEEP_MS", "1200"}}, 1, false, true, false},
    {"sleeping, Esc", {{"FAKEUPX_SLEEP_MS", "1200"}}, 1, true, true, false},
    {"writing line by line", {{"FAKEUPX_LINE_DELAY_MS", "150"}}, 1, false, true, false},
    // The second Stop ends it; the file is as it was.
    // Its temporary half written: removed.
    {"hanging mid-write", {{"FAKEUPX_WRITE_PAUSE_MS", "86400000"}}, 2, false, false, true},
    {"hanging mid-write, Esc", {{"FAKEUPX_WRITE_PAUSE_MS", "86400000"}}, 2, true, false, true},
    {"flooding", {{"FAKEUPX_WRITE_MB", "4096"}}, 2, false, false, false},
    {"computing", {{"FAKEUPX_BUSY_MS", "86400000"}}, 2, false, false, false},
};

TEST_F(StopTest, StopsTheRunAndTheNextClickStartsAfresh) {
    for (const StopCase& c : kCases) {
        SCOPED_TRACE(c.packer);
        fresh();
        usePacker();
        setOptions(0, 0, 0);
        for (std::size_t i = 0; i < files.size(); ++i) {
            writeFile(files[i], bytes[i]);
            fs::remove(temporaryOf(files[i]));
        }
        addRows(files);
        for (const auto& [name, value] : c.knobs) setKnob(name, value);

        std::vector<std::u16string> captions;
        std::vector<Timed> steps;
        for (int k = 0; k < c.stops; ++k) {
            Timed stop{300 * (k + 1), [&] {
                           captions.push_back(w().cmdCompress.caption());
                           if (c.byEscape) frm().Form_EscapeKey();
                           else frm().cmdCompress_Click();
                       }};
            // A packer that hangs mid-write is ended only once it has begun
            // its temporary file, however slowly it starts.
            const std::string temporary = temporaryOf(files[0]);
            if (c.temporaryBegun && k + 1 == c.stops) stop.ready = [temporary] { return fs::exists(temporary); };
            steps.push_back(std::move(stop));
        }
        stepsDuringTheRun(std::move(steps));
        compress();
        platform::setPumpHook({});
        clearKnobs();

        EXPECT_EQ(captions, std::vector<std::u16string>(static_cast<std::size_t>(c.stops), u"Stop"));
        EXPECT_EQ(w().cmdCompress.caption(), u"Compress");
        EXPECT_EQ(frm().console(), nullptr);
        EXPECT_TRUE(w().messageBox.shown.empty());
        EXPECT_EQ(w().programEnd.ends, 0);
        EXPECT_EQ(isPacked(files[0]), c.firstPacked);
        if (!c.firstPacked) {
            EXPECT_EQ(readFile(files[0]), bytes[0]) << "the stopped file is not whole";
        }
        for (std::size_t i = 1; i < files.size(); ++i) EXPECT_EQ(readFile(files[i]), bytes[i]) << files[i];

        const std::u16string first = u16(files[0]);
        EXPECT_TRUE(has(u"Stop: the current file finishes, no further file starts (Stop again ends the packer now)",
                        clrRed));
        if (c.stops == 1) {
            EXPECT_TRUE(has(u"Stopped after " + first + u": 2 files not processed", clrRed));
            EXPECT_TRUE(has(u"Finished " + first, clrGreen));
        } else {
            EXPECT_TRUE(has(u"Stopped " + first + u": its packer was ended; 2 files not processed", clrRed));
            EXPECT_FALSE(has(u"Finished " + first, clrGreen));
        }
        // What the ended packer had written of its temporary is removed.
        const std::u16string temporary = u16(temporaryOf(files[0]));
        EXPECT_EQ(has(u"Removed the stopped packer's temporary file " + temporary, clrWhite), c.temporaryBegun);
        EXPECT_FALSE(fs::exists(temporaryOf(files[0])));
        const auto all = texts(log());
        EXPECT_EQ(all[all.size() - 2], u"Finished all files");
        const auto packedSize = static_cast<std::int64_t>(readFile(files[0]).size());
        EXPECT_EQ(all.back(), c.stops == 1 ? u"Done 1, left as it is 0, refused 0, failed 0, skipped 2; 1 file changed: "
                                             u"40000 bytes before, " + decimal(packedSize) + u" after (" +
                                                 shareText(40000, packedSize) + u"); 0.0 s"
                                           : u"Done 0, left as it is 0, refused 0, failed 0, skipped 2, stopped 1; no "
                                             u"file changed in size; 0.0 s");
        // Each row tells what became of it.
        using controls::RowMark;
        EXPECT_EQ(w().lstFiles.rowMark(0), c.stops == 1 ? RowMark::Done : RowMark::Stopped);
        if (c.stops == 2) {
            EXPECT_EQ(w().lstFiles.rowToolTip(0),
                      u"Stopped: its packer was ended" +
                          (c.temporaryBegun ? u"; its temporary file " + temporary + u" was removed" : u""));
        }
        for (std::int32_t row : {1, 2}) {
            EXPECT_EQ(w().lstFiles.rowMark(row), RowMark::Skipped);
            EXPECT_EQ(w().lstFiles.rowToolTip(row), u"Not processed: the run was stopped");
        }

        // A fresh run: every row again, from the first.
        const std::size_t before = log().size();
        compress();
        const std::vector<LogLine> lines = log();
        std::string shown;
        for (std::size_t k = before; k < lines.size(); ++k) shown += narrow(lines[k].text) + "\n";
        for (const std::string& f : files) EXPECT_TRUE(isPacked(f)) << f << "\n" << shown;
        const std::vector<LogLine> after(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
        for (const LogLine& l : after) EXPECT_EQ(l.text.rfind(u"Stop", 0), std::u16string::npos) << narrow(l.text);
    }
}

// Esc early in a long list: the rows the run did not reach are marked all
// at once, one update of the list for all of them and not one each, which
// kept the button at Stop for seconds.
TEST_F(StopTest, RowsNotReachedAreMarkedInOneUpdate) {
    constexpr std::int32_t kRows = 5000;
    fresh();
    usePacker();
    setOptions(0, 0, 0);
    std::vector<std::string> rows{files[0]};
    // Names no file has: should the Stop miss, the run gets through them
    // quickly, each marked as not found.
    for (std::int32_t row = 1; row < kRows; ++row) rows.push_back(folder / ("gone" + std::to_string(row)));
    addRows(rows);
    setKnob("FAKEUPX_SLEEP_MS", "300");
    stepsDuringTheRun({{0, [&] { frm().Form_EscapeKey(); },
                        [&] { return frm().console() && frm().console()->ProcessID() != 0; }}});
    const int before = w().lstFiles.resultUpdates;
    compress();
    platform::setPumpHook({});
    clearKnobs();

    EXPECT_EQ(w().cmdCompress.caption(), u"Compress");
    // The clearing, the first row in progress and done, the rest at once.
    EXPECT_EQ(w().lstFiles.resultUpdates - before, 4);
    EXPECT_EQ(w().lstFiles.rowMark(0), controls::RowMark::Done);
    const std::vector<BatchRun::RowResult>& results = frm().run().rowResults();
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kRows));
    for (std::int32_t row = 1; row < kRows; ++row) {
        ASSERT_EQ(w().lstFiles.rowMark(row), controls::RowMark::Skipped) << row;
        ASSERT_EQ(w().lstFiles.rowToolTip(row), u"Not processed: the run was stopped") << row;
        ASSERT_EQ(results[static_cast<std::size_t>(row)],
                  (BatchRun::RowResult{controls::RowMark::Skipped, u"Not processed: the run was stopped"}))
            << row;
    }
    const std::vector<LogLine> lines = log();
    ASSERT_FALSE(lines.empty());
    const std::u16string counts = u"Done 1, left as it is 0, refused 0, failed 0, skipped 4999;";
    EXPECT_EQ(lines.back().text.substr(0, counts.size()), counts) << narrow(lines.back().text);
}

// A double click on Compress starts the run and does not stop it: a click
// sooner after the starting one than the system's double-click time is not
// a Stop. A later click is, and Esc always is. The clicks are timed by the
// event times the window gives, not by when they are handled; that clock
// is 32 bits of milliseconds and wraps.
TEST_F(StopTest, ClickWithinTheDoubleClickTimeIsNoStop) {
    struct Click {
        int ms;  // after the click that started the run
        bool escape = false;
        bool untimed = false;  // a click the program made, with no event time
    };
    struct Case {
        const char* clicks;
        std::uint32_t startedAt;  // the starting click's event time
        std::vector<Click> after;
        int stops;  // of them, the Stops the run sees
    };
    const Case cases[] = {
        {"double click", 3600000, {{200}}, 0},
        {"second click just inside", 3600000, {{499}}, 0},
        {"second click just after", 3600000, {{500}}, 1},
        {"triple click", 3600000, {{200}, {400}}, 0},
        {"double click, then a click", 3600000, {{200}, {650}}, 1},
        {"double click, then two clicks", 3600000, {{200}, {650}, {900}}, 2},
        {"double click across the clock's wrap", 0xFFFFFF00u, {{300}}, 0},
        {"click after the double-click time across the wrap", 0xFFFFFF00u, {{600}}, 1},
        {"click without an event time", 3600000, {{100, false, true}}, 1},
        {"Esc at once", 3600000, {{100, true}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks);
        fresh();
        usePacker();
        setOptions(0, 0, 0);
        for (std::size_t i = 0; i < files.size(); ++i) {
            writeFile(files[i], bytes[i]);
            fs::remove(temporaryOf(files[i]));
        }
        addRows(files);
        w().doubleClickTime.ms = 500;
        setKnob("FAKEUPX_SLEEP_MS", "400");

        // Every click while the first file's packer runs.
        std::vector<Timed> steps;
        for (const Click& click : c.after) {
            steps.push_back({0, [&, click] {
                                 if (click.escape) frm().Form_EscapeKey();
                                 else if (click.untimed) frm().cmdCompress_Click();
                                 else frm().cmdCompress_Click(c.startedAt + static_cast<std::uint32_t>(click.ms));
                             }});
        }
        steps.front().ready = [&] { return frm().console() && frm().console()->ProcessID() != 0; };
        stepsDuringTheRun(std::move(steps));
        frm().cmdCompress_Click(c.startedAt);
        platform::setPumpHook({});
        clearKnobs();

        const std::u16string first = u16(files[0]);
        EXPECT_EQ(has(u"Stop: the current file finishes, no further file starts (Stop again ends the packer now)",
                      clrRed),
                  c.stops > 0);
        EXPECT_EQ(has(u"Stopped after " + first + u": 2 files not processed", clrRed), c.stops == 1);
        EXPECT_EQ(has(u"Stopped " + first + u": its packer was ended; 2 files not processed", clrRed), c.stops == 2);
        for (std::size_t i = 1; i < files.size(); ++i) EXPECT_EQ(isPacked(files[i]), c.stops == 0) << files[i];
        EXPECT_EQ(w().cmdCompress.caption(), u"Compress");
    }
}

// Outside a run, Esc does nothing; a Stop before a packer run starts never
// carries over to the next run.
TEST_F(StopTest, EscapeOutsideARunDoesNothing) {
    frm().Form_EscapeKey();
    EXPECT_EQ(w().rtbLog.textLength(), 0);
    compress();
    for (const std::string& f : files) EXPECT_TRUE(isPacked(f)) << f;
    EXPECT_EQ(w().cmdCompress.caption(), u"Compress");
}

// A NAME.upx that was there before the run is the user's, a link that
// leads nowhere too: the packer takes NAME.000 instead, and only that is
// removed once it was ended, and only when it had begun it.
TEST_F(StopTest, TemporaryFromBeforeIsKept) {
    struct Case {
        const char* packer;
        const char* knob;
        bool begun;  // whether the packer had begun its own temporary
        bool link;   // NAME.upx is a link to a name that does not exist
    };
    const Case cases[] = {
        {"sleeping", "FAKEUPX_SLEEP_MS", false, false},
        {"hanging mid-write", "FAKEUPX_WRITE_PAUSE_MS", true, false},
#ifndef _WIN32
        {"sleeping, a dangling link", "FAKEUPX_SLEEP_MS", false, true},
        {"hanging mid-write, a dangling link", "FAKEUPX_WRITE_PAUSE_MS", true, true},
#endif
    };
    const std::string before = temporaryOf(files[0]);
    const std::string own = fs::path(files[0]).replace_extension(".000").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packer);
        fresh();
        usePacker();
        setOptions(0, 0, 0);
        addRows(files);
        if (c.link) fs::create_symlink(folder / "nowhere", before);
        else writeFile(before, "the user's own");
        setKnob(c.knob, "86400000");
        Timed second{600, [&] { compress(); }};
        if (c.begun) second.ready = [&] { return fs::exists(own); };
        stepsDuringTheRun({{300, [&] { compress(); }}, std::move(second)});
        compress();
        platform::setPumpHook({});
        clearKnobs();

        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(before)) << "the user's link was removed";
        } else {
            EXPECT_EQ(readFile(before), "the user's own");
        }
        EXPECT_FALSE(fs::exists(own));
        EXPECT_EQ(readFile(files[0]), bytes[0]);
        const auto all = texts(log());
        EXPECT_EQ(std::count(all.begin(), all.end(), u"Removed the stopped packer's temporary file " + u16(own)),
                  c.begun ? 1 : 0);
        EXPECT_TRUE(std::none_of(all.begin(), all.end(), [&](const std::u16string& t) {
            return t.find(u16(before)) != std::u16string::npos;
        })) << "the user's own file was named";
        EXPECT_TRUE(has(u"Stopped " + u16(files[0]) + u": its packer was ended; 2 files not processed", clrRed));
        fs::remove(before);
    }
}

// What cannot be removed at the temporary's name stays, and a red line and
// the row say why in the system's words. (Here a folder made there while the
// packer slept: never removed.)
TEST_F(StopTest, LeftoverThatCannotBeRemovedIsNamedWithTheReason) {
    const std::string temporary = temporaryOf(files[0]);
    setKnob("FAKEUPX_SLEEP_MS", "86400000");
    stepsDuringTheRun({{300, [&] {
                            fs::create_directory(temporary);
                            compress();
                        }},
                       {600, [&] { compress(); }}});
    compress();
    EXPECT_TRUE(fs::is_directory(temporary));
    const std::u16string prefix = u"Cannot remove the stopped packer's temporary file " + u16(temporary) + u": ";
    const std::vector<LogLine> lines = log();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text.rfind(prefix, 0) == 0; });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(line->colour, clrRed);
    EXPECT_GT(line->text.size(), prefix.size()) << "no reason given";
    EXPECT_EQ(w().lstFiles.rowToolTip(0), u"Stopped: its packer was ended; it left " + u16(temporary) +
                                              u", which cannot be removed: " + line->text.substr(prefix.size()));
    fs::remove(temporary);
}

#ifndef _WIN32
// A link is never removed at the temporary's name, even one made there
// while the packer slept: the packer makes none, so it is the user's.
TEST_F(StopTest, LinkAtTheTemporarysNameIsNeverRemoved) {
    const std::string temporary = temporaryOf(files[0]);
    setKnob("FAKEUPX_SLEEP_MS", "86400000");
    stepsDuringTheRun({{300, [&] {
                            fs::create_symlink(files[1], temporary);
                            compress();
                        }},
                       {600, [&] { compress(); }}});
    compress();
    EXPECT_TRUE(fs::is_symlink(temporary)) << "the user's link was removed";
    EXPECT_EQ(readFile(files[1]), bytes[1]);
    EXPECT_TRUE(has(u"Stopped " + u16(files[0]) + u": its packer was ended; 2 files not processed", clrRed));
    EXPECT_EQ(w().lstFiles.rowToolTip(0), u"Stopped: its packer was ended");
    fs::remove(temporary);
}
#endif

// Whether the process pid ends within limit; it is left unreaped, for the
// capture that started it to collect.
bool endsWithin(std::int32_t pid, std::chrono::milliseconds limit) {
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return true;  // gone already
    const bool ended = WaitForSingleObject(process, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
#else
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            if (info.si_pid == pid) return true;
        } else if (errno == ECHILD) {
            return true;  // collected already
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
#endif
}

// A second Stop that comes once the packer has ended by itself, but before
// the run has seen it end, ends nothing: the file's result is what the
// packer did, and the run stops after it.
TEST_F(StopTest, SecondStopAfterThePackerEndedKeepsItsResult) {
    using controls::RowMark;
    struct Case {
        const char* packer;
        const char* exitCode;  // FAKEUPX_EXIT, or the packer's own
        RowMark mark;
        std::u16string counts;  // the summary line's counts
    };
    const Case cases[] = {
        {"succeeding", nullptr, RowMark::Done, u"Done 1, left as it is 0, refused 0, failed 0, skipped 2"},
        {"refusing", "1", RowMark::Refused, u"Done 0, left as it is 0, refused 1, failed 0, skipped 2"},
        {"with nothing to do", "2", RowMark::LeftAsItIs, u"Done 0, left as it is 1, refused 0, failed 0, skipped 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packer);
        fresh();
        usePacker();
        setOptions(0, 0, 0);
        for (std::size_t i = 0; i < files.size(); ++i) writeFile(files[i], bytes[i]);
        addRows(files);
        setKnob("FAKEUPX_EXIT", c.exitCode);

        // The first pass of the run's events holds the run until its packer
        // has ended, then both Stops arrive.
        bool stopped = false;
        platform::setPumpHook([&](std::span<const platform::NativeWaitable> waitFor, int timeoutMs) {
            const auto& console = frm().console();
            if (!stopped && console && console->ProcessID() != 0) {
                stopped = true;
                if (endsWithin(console->ProcessID(), std::chrono::seconds(30))) {
                    compress();
                    compress();
                } else {
                    ADD_FAILURE() << "the packer did not end by itself within 30 s";
                    console->Terminate();
                }
                return;
            }
            if (timeoutMs != 0) platform::waitForAny(waitFor, timeoutMs < 0 ? 1000 : std::min(timeoutMs, 1000));
        });
        compress();
        platform::setPumpHook({});
        clearKnobs();

        ASSERT_TRUE(stopped) << "the run served no events while its packer ran";
        const std::u16string first = u16(files[0]);
        EXPECT_EQ(w().lstFiles.rowMark(0), c.mark) << narrow(w().lstFiles.rowToolTip(0));
        const std::vector<BatchRun::RowResult>& results = frm().run().rowResults();
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[0].mark, c.mark);
        EXPECT_EQ(results[0].tip, w().lstFiles.rowToolTip(0));
        EXPECT_TRUE(has(u"Finished " + first, clrGreen));
        EXPECT_TRUE(has(u"Stopped after " + first + u": 2 files not processed", clrRed));
        EXPECT_FALSE(has(u"Stopped " + first + u": its packer was ended; 2 files not processed", clrRed));
        const auto all = texts(log());
        EXPECT_EQ(all.back().substr(0, all.back().find(u';')), c.counts);
        for (std::int32_t row : {1, 2}) EXPECT_EQ(w().lstFiles.rowMark(row), RowMark::Skipped);
    }
}

}  // namespace
}  // namespace morvel::testing
