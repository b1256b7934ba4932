// A file's lines, held until the file is shown.
#include "app/file_job.h"

#include "app/log.h"

namespace morvel {

void FileJob::add(Line line) {
    if (!shown_) {
        held_.push_back(std::move(line));
        return;
    }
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

void FileJob::show() {
    if (shown_) return;
    shown_ = true;
    std::vector<Line> held = std::move(held_);
    held_.clear();
    for (Line& line : held) add(std::move(line));
}

}  // namespace morvel
