#include "app/run_summary.h"

#include "common/decimal.h"

namespace morvel {

void RunSummary::add(controls::RowMark mark, std::int64_t sizeBefore, std::int64_t sizeAfter) {
    switch (mark) {
        case controls::RowMark::Done: ++done_; break;
        case controls::RowMark::Refused: ++refused_; break;
        case controls::RowMark::Failed: ++failed_; break;
        case controls::RowMark::Skipped: ++skipped_; break;
        case controls::RowMark::Stopped: ++stopped_; break;
        case controls::RowMark::None: return;
    }
    if (sizeBefore >= 0 && sizeAfter >= 0 && sizeBefore != sizeAfter) {
        ++changed_;
        before_ += sizeBefore;
        after_ += sizeAfter;
    }
}

std::u16string RunSummary::line() const {
    std::u16string text = u"Done " + decimal(done_) + u", refused " + decimal(refused_) + u", failed " +
                          decimal(failed_) + u", skipped " + decimal(skipped_);
    if (stopped_ > 0) text += u", stopped " + decimal(stopped_);
    if (changed_ == 0) return text + u"; no file changed in size";
    return text + u"; " + decimal(changed_) + (changed_ == 1 ? u" file changed: " : u" files changed: ") +
           decimal(before_) + u" bytes before, " + decimal(after_) + u" after";
}

}  // namespace morvel
