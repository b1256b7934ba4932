// A file's lines, held until the file is shown.
#include "app/file_job.h"

#include "app/log.h"

namespace morvel {

void FileJob::add(Line line) {
    if (!shown_ || heldShown_ < held_.size()) {
        held_.push_back(std::move(line));
        return;
    }
    write(std::move(line));
}

void FileJob::write(Line line) {
    if (!line.packerOutput) {
        log_.AddLog(std::move(line.text), line.colour);
        return;
    }
    // A line of the packer's that the log cannot take is lost alone; the
    // others still show.
    try {
        log_.AddLog(std::move(line.text), line.colour);
    } catch (...) {
    }
}

bool FileJob::show(std::chrono::steady_clock::time_point until, const Clock& clock) {
    shown_ = true;
    // The clock is read every few lines: a line takes the log a few
    // microseconds.
    constexpr std::size_t kLinesPerLook = 16;
    while (heldShown_ < held_.size()) {
        if (heldShown_ % kLinesPerLook == 0 && clock() >= until) return false;
        write(std::move(held_[heldShown_++]));
    }
    held_.clear();
    heldShown_ = 0;
    return true;
}

}  // namespace morvel
