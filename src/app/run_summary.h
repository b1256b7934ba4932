#pragma once
// What became of each file of a run, and the one line that sums it up.
#include <chrono>
#include <cstdint>
#include <string>

#include "app/controls.h"

namespace morvel {

class RunSummary {
public:
    // One file's result; sizes before and after the packer, when it ran.
    void add(controls::RowMark mark, std::int64_t sizeBefore = -1, std::int64_t sizeAfter = -1);

    // "Done 2, left as it is 1, refused 1, failed 0, skipped 1" (",
    // stopped 1" when one was), then the total size before and after of
    // the files the packer changed with the share the after is of the
    // before, then the run's time.
    std::u16string line(std::chrono::steady_clock::duration elapsed) const;
    // Nothing went wrong: a file left as it is was a file with nothing to do.
    bool allDone() const { return refused_ + failed_ + skipped_ + stopped_ == 0; }

private:
    std::int64_t done_ = 0, leftAsItIs_ = 0, refused_ = 0, failed_ = 0, skipped_ = 0, stopped_ = 0;
    std::int64_t changed_ = 0, before_ = 0, after_ = 0;
};

// after as a share of before, to one decimal with a dot whatever the
// locale, rounded half up: "48.8 %". before is above 0.
std::u16string shareText(std::int64_t before, std::int64_t after);

// A run's time, rounded down: "0.4 s" under 10 s, "12 s" under a minute,
// "4 min 31 s" under an hour, "1 h 2 min" beyond.
std::u16string runTimeText(std::chrono::steady_clock::duration elapsed);

}  // namespace morvel
