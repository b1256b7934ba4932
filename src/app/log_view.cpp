// The log: every line the program shows goes through AddLog.
#include "app/frmUPXGUI.h"
#include "app/output_lines.h"

namespace morvel {
namespace {

// Characters the log holds for text: a CR LF pair is one line break there.
std::int64_t logLength(const std::u16string& text) {
    std::int64_t pairs = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') ++pairs;
    }
    return static_cast<std::int64_t>(text.size()) - pairs;
}

}  // namespace

void frmUPXGUI::AddLog(std::u16string text, std::uint32_t colour) {
    const std::size_t first = text.find_first_not_of(u' ');
    text = first == std::u16string::npos ? std::u16string() : text.substr(first, text.find_last_not_of(u' ') - first + 1);
    text += u"\r\n";
    const std::int64_t n = logLength(text);

    controls::RichTextBox& log = c_.rtbLog;
    log.setSelStart(log.textLength());
    log.setSelText(text);
    log.setSelStart(log.textLength() - n);
    log.setSelLength(n);
    log.setSelColor(colour);
    log.setSelAlignment(2);
    log.setSelStart(log.textLength());
}

void frmUPXGUI::Console_ReadProcess(std::u16string& readData) {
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

void frmUPXGUI::finishOutput() {
    if (output_) showOutputLines(output_->finish());
    output_.reset();
}

void frmUPXGUI::showOutputLines(std::vector<OutputLineBuffer::Line> lines) {
    for (OutputLineBuffer::Line& line : lines) {
        replaceInvalidText(line.text);
        // A line the log cannot take is lost alone; the others still show.
        try {
            AddLog(line.text, line.colour);
        } catch (...) {
        }
    }
}

}  // namespace morvel
