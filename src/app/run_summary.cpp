/*
 * Tallies the outcomes of a run's files and turns the totals into one line of text. Each file goes
 * through add once, where its mark picks a counter and, separately, a change in size feeds the
 * byte totals; line then reads those totals and leaves the percentage and the time to the two free
 * functions. All numbers are built from integers, so every rounding is explicit.
 */
#include "app/run_summary.h"

#include "common/decimal.h"

namespace morvel {

void RunSummary::add(controls::RowMark mark, std::int64_t sizeBefore, std::int64_t sizeAfter) {
    switch (mark) {
        case controls::RowMark::Done: ++done_; break;
        case controls::RowMark::LeftAsItIs: ++leftAsItIs_; break;
        case controls::RowMark::Refused: ++refused_; break;
        case controls::RowMark::Failed: ++failed_; break;
        case controls::RowMark::Skipped: ++skipped_; break;
        case controls::RowMark::Stopped: ++stopped_; break;
        // Neither mark is an outcome, so the call ends here and its sizes are not added either.
        case controls::RowMark::None:
        case controls::RowMark::Running: return;
    }
    // The default of -1 means no size is known. The mark plays no part here: a failed file whose
    // size changed still counts as changed.
    if (sizeBefore >= 0 && sizeAfter >= 0 && sizeBefore != sizeAfter) {
        ++changed_;
        before_ += sizeBefore;
        after_ += sizeAfter;
    }
}

std::u16string RunSummary::line(std::chrono::steady_clock::duration elapsed) const {
    std::u16string text = u"Done " + decimal(done_) + u", left as it is " + decimal(leftAsItIs_) + u", refused " +
                          decimal(refused_) + u", failed " + decimal(failed_) + u", skipped " + decimal(skipped_);
    if (stopped_ > 0) text += u", stopped " + decimal(stopped_);
    if (changed_ == 0) {
        text += u"; no file changed in size";
    } else {
        text += u"; " + decimal(changed_) + (changed_ == 1 ? u" file changed: " : u" files changed: ") +
                decimal(before_) + u" bytes before, " + decimal(after_) + u" after";
        // A file that was empty before and changed counts in the after
        // alone; with nothing before there is no share to give.
        if (before_ > 0) text += u" (" + shareText(before_, after_) + u")";
    }
    return text + u"; " + runTimeText(elapsed);
}

std::u16string shareText(std::int64_t before, std::int64_t after) {
    // In whole tenths of a per cent, by integers: no floating point, no
    // locale. Sizes stay far below where after * 2000 would overflow.
    const std::int64_t tenths = (after * 2000 + before) / (2 * before);
    return decimal(tenths / 10) + u"." + decimal(tenths % 10) + u" %";
}

std::u16string runTimeText(std::chrono::steady_clock::duration elapsed) {
    using namespace std::chrono;
    if (elapsed < steady_clock::duration::zero()) elapsed = steady_clock::duration::zero();
    // The division cuts off, so 9999 ms is 99 tenths and reads "9.9 s", never "10.0 s".
    const std::int64_t tenths = duration_cast<milliseconds>(elapsed).count() / 100;
    if (tenths < 100) return decimal(tenths / 10) + u"." + decimal(tenths % 10) + u" s";
    const std::int64_t seconds = tenths / 10;
    if (seconds < 60) return decimal(seconds) + u" s";
    if (seconds < 3600) return decimal(seconds / 60) + u" min " + decimal(seconds % 60) + u" s";
    // 3725 s is 62 whole minutes, of which the remainder by 60 leaves 2: "1 h 2 min".
    return decimal(seconds / 3600) + u" h " + decimal(seconds / 60 % 60) + u" min";
}

}  // namespace morvel
