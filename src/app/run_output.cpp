// The packer's output during a run: its lines into the log as they arrive.
#include "app/batch_run.h"
#include "app/log.h"

namespace morvel {

void BatchRun::Console_ReadProcess(std::u16string& readData) {
    if (mSilence == 3 || !output_) return;
    std::u16string_view shown = readData;
    const std::int64_t room = kOutputShownPerRun - outputShown_;
    if (static_cast<std::int64_t>(shown.size()) > room) {
        outputDropped_ += static_cast<std::int64_t>(shown.size()) - room;
        shown = shown.substr(0, static_cast<std::size_t>(room));
    }
    outputShown_ += static_cast<std::int64_t>(shown.size());
    showOutputLines(output_->add(shown));
}

void BatchRun::finishOutput() {
    if (output_) showOutputLines(output_->finish());
    output_.reset();
}

void BatchRun::showOutputLines(std::vector<OutputLineBuffer::Line> lines) {
    for (OutputLineBuffer::Line& line : lines) {
        replaceInvalidText(line.text);
        // A line the log cannot take is lost alone; the others still show.
        try {
            log_.AddLog(line.text, line.colour);
        } catch (...) {
        }
    }
}

}  // namespace morvel
