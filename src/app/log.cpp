/*
 * Appends lines to a rich text box and gives each its colour by selecting what was just inserted.
 * The text box itself is the only state.
 */
#include "app/log.h"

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

void Log::AddLog(std::u16string text, std::uint32_t colour) {
    const std::size_t first = text.find_first_not_of(u' ');
    text = first == std::u16string::npos ? std::u16string() : text.substr(first, text.find_last_not_of(u' ') - first + 1);
    text += u"\r\n";
    const std::int64_t n = logLength(text);

    controls::RichTextBox& log = rtbLog_;
    log.setSelStart(log.textLength());
    log.setSelText(text);
    // The selection starts back by what the control counts, not by the code units inserted: "ab"
    // makes four units but n is 3, and going back four would colour the previous line's break too.
    log.setSelStart(log.textLength() - n);
    log.setSelLength(n);
    log.setSelColor(colour);
    log.setSelAlignment(2);
    log.setSelStart(log.textLength());
}

void Log::clear() {
    controls::RichTextBox& log = rtbLog_;
    log.setSelStart(0);
    log.setSelLength(log.textLength());
    log.setSelText(u"");
}

}  // namespace morvel
