#pragma once
// What became of each file of a run, and the one line that sums it up.
#include <cstdint>
#include <string>

#include "app/controls.h"

namespace morvel {

class RunSummary {
public:
    // One file's result; sizes before and after the packer, when it ran.
    void add(controls::RowMark mark, std::int64_t sizeBefore = -1, std::int64_t sizeAfter = -1);

    // "Done 2, refused 1, failed 0, skipped 1" (", stopped 1" when one
    // was), then the total size before and after of the files the packer
    // changed.
    std::u16string line() const;
    bool allDone() const { return refused_ + failed_ + skipped_ + stopped_ == 0; }

private:
    std::int64_t done_ = 0, refused_ = 0, failed_ = 0, skipped_ = 0, stopped_ = 0;
    std::int64_t changed_ = 0, before_ = 0, after_ = 0;
};

}  // namespace morvel
