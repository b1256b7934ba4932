// The line that sums a run up: its counts, the saving and the run's time.
#include "app/run_summary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace morvel {
namespace {

using namespace std::chrono_literals;
using controls::RowMark;

// Cuts each UTF-16 unit to one char, which is right for ASCII only. It serves failure messages and
// takes no part in a comparison.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(RunTimeText, OneRulePerRange) {
    struct Case {
        std::chrono::steady_clock::duration elapsed;
        const char16_t* text;
    };
    // Times are cut, not rounded: 9999 ms is 9.9 s and 59999 ms is 59 s. Tenths show below 10 s,
    // whole seconds below a minute, minutes and seconds below an hour, then hours and minutes:
    // 3779 s is 1 h 2 min, its 59 s dropped. Hours don't turn into days, and a negative time reads
    // as zero.
    const Case cases[] = {
        {0ms, u"0.0 s"},
        {99ms, u"0.0 s"},
        {400ms, u"0.4 s"},
        {9999ms, u"9.9 s"},
        {10s, u"10 s"},
        {59999ms, u"59 s"},
        {60s, u"1 min 0 s"},
        {271s, u"4 min 31 s"},
        {3599s, u"59 min 59 s"},
        {3600s, u"1 h 0 min"},
        {3720s + 59s, u"1 h 2 min"},
        {25h + 1min, u"25 h 1 min"},
        {-5s, u"0.0 s"},
    };
    for (const Case& c : cases) {
        // The duration is given in milliseconds because the expected text alone would not tell
        // which side of a limit failed.
        EXPECT_EQ(runTimeText(c.elapsed), c.text)
            << std::chrono::duration_cast<std::chrono::milliseconds>(c.elapsed).count() << " ms";
    }
}

TEST(ShareText, AfterAsAShareOfBeforeToOneDecimal) {
    struct Case {
        std::int64_t before, after;
        const char16_t* text;
    };
    // Unlike times, shares are rounded, with halves going up: 1 of 2000 is 0.05 and gives 0.1,
    // while 1 of 2001 is just below and gives 0.0. A file that grew goes past 100. The sizes in
    // the last case need 64 bits.
    const Case cases[] = {
        {12134264, 5921756, u"48.8 %"},
        {20000, 285, u"1.4 %"},
        {3, 2, u"66.7 %"},
        {2000, 1999, u"100.0 %"},  // 99.95 rounds up
        {2000, 1, u"0.1 %"},       // 0.05 rounds up
        {2001, 1, u"0.0 %"},
        {1000, 0, u"0.0 %"},
        {100, 250, u"250.0 %"},
        {4'000'000'000'000, 1'000'000'000'000, u"25.0 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(shareText(c.before, c.after), c.text) << c.before << " -> " << c.after;
}

TEST(RunSummary, CountsEachResultAndSumsTheChangedFiles) {
    struct Case {
        const char* name;
        // All are added with equal sizes, so they reach the counts but not the byte sums.
        std::vector<RowMark> marks;  // files whose size did not change
        std::vector<std::pair<std::int64_t, std::int64_t>> changed;  // Done files, before and after
        std::chrono::steady_clock::duration elapsed;
        const char16_t* line;
        // True for an empty run and for one of Done and LeftAsItIs; the runs with failed, stopped
        // or refused files give false.
        bool allDone;
    };
    // In the mixed run 10000000 + 2134264 bytes become 4000000 + 1921756, or 48.8 %; Running and
    // None appear in no count. The stopped count is named only when there is one, and the share is
    // left out when the bytes before are 0, as there is nothing to divide by.
    const Case cases[] = {
        {"empty run", {}, {}, 0ms, u"Done 0, left as it is 0, refused 0, failed 0, skipped 0; no file changed in size; 0.0 s",
         true},
        {"mixed, with the saving",
         {RowMark::LeftAsItIs, RowMark::Refused, RowMark::Skipped, RowMark::Running, RowMark::None},
         {{10000000, 4000000}, {2134264, 1921756}},
         271s,
         u"Done 2, left as it is 1, refused 1, failed 0, skipped 1; 2 files changed: 12134264 bytes before, 5921756 "
         u"after (48.8 %); 4 min 31 s",
         false},
        {"nothing to do is no fault", {RowMark::LeftAsItIs, RowMark::Done}, {}, 12s,
         u"Done 1, left as it is 1, refused 0, failed 0, skipped 0; no file changed in size; 12 s", true},
        {"stopped and failed", {RowMark::Stopped, RowMark::Failed, RowMark::Failed}, {}, 3720s,
         u"Done 0, left as it is 0, refused 0, failed 2, skipped 0, stopped 1; no file changed in size; 1 h 2 min",
         false},
        {"a file that was empty", {}, {{0, 300}}, 400ms,
         u"Done 1, left as it is 0, refused 0, failed 0, skipped 0; 1 file changed: 0 bytes before, 300 after; 0.4 s",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunSummary summary;
        // 500 before and after is no change, so even a Done file added here leaves "no file
        // changed in size".
        for (RowMark mark : c.marks) summary.add(mark, 500, 500);
        for (const auto& [before, after] : c.changed) summary.add(RowMark::Done, before, after);
        // The time is handed to line and not kept in the summary, so asking twice gives the same
        // text.
        EXPECT_EQ(summary.line(c.elapsed), c.line) << narrow(summary.line(c.elapsed));
        EXPECT_EQ(summary.allDone(), c.allDone);
    }
}

}  // namespace
}  // namespace morvel
