// The packer's output during a run: its lines as the file's lines, as they
// arrive.
#include "app/batch_run.h"
#include "app/file_job.h"
#include "app/log.h"

namespace morvel {

void FileJob::beginOutput() {
    outputShown_ = outputDropped_ = 0;
    packerError_.reset();
    packerErrorNamesFile_ = false;
    output_.emplace(platform::outputLineBreak());
}

void FileJob::Console_ReadProcess(std::u16string& readData) {
    // Output the log does not show is still read for the packer's error
    // line.
    if (!output_) return;
    std::u16string_view shown = readData;
    const std::int64_t room = BatchRun::kOutputShownPerRun - outputShown_;
    if (static_cast<std::int64_t>(shown.size()) > room) {
        outputDropped_ += static_cast<std::int64_t>(shown.size()) - room;
        shown = shown.substr(0, static_cast<std::size_t>(room));
    }
    outputShown_ += static_cast<std::int64_t>(shown.size());
    takeOutputLines(output_->add(shown));
}

void FileJob::finishOutput() {
    if (output_) takeOutputLines(output_->finish());
    output_.reset();
}

void FileJob::takeOutputLines(std::vector<OutputLineBuffer::Line> lines) {
    for (OutputLineBuffer::Line& line : lines) {
        replaceInvalidText(line.text);
        notePackerError(line.text);
        if (mSilence == 3) continue;
        add({std::move(line.text), line.colour, true});
    }
}

void FileJob::notePackerError(const std::u16string& line) {
    // "upx: NAME: AlreadyPackedException: already packed by UPX": what
    // follows the file's name is the reason; the row already shows the
    // name. A line that concerns no file ("upx: invalid option '-0'") is
    // kept whole, until one that names the file comes.
    if (!line.starts_with(u"upx:")) return;
    const std::u16string aboutFile = u"upx: " + name + u": ";
    if (line.starts_with(aboutFile)) {
        if (!packerErrorNamesFile_) packerError_ = line.substr(aboutFile.size());
        packerErrorNamesFile_ = true;
    } else if (!packerError_) {
        packerError_ = line;
    }
}

}  // namespace morvel
