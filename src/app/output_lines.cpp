#include "app/output_lines.h"

#include "app/log.h"

namespace morvel {

std::vector<std::u16string> splitOutputLines(std::u16string_view chunk, platform::LineBreak lineBreak) {
    std::vector<std::u16string> lines;
    if (chunk.empty()) return lines;
    const std::u16string_view separator = lineBreak == platform::LineBreak::CrLf ? u"\r\n" : u"\n";
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = chunk.find(separator, from);
        if (at == std::u16string_view::npos) {
            lines.emplace_back(chunk.substr(from));
            return lines;
        }
        std::size_t end = at;
        if (lineBreak == platform::LineBreak::Lf && end > from && chunk[end - 1] == u'\r') --end;
        lines.emplace_back(chunk.substr(from, end - from));
        from = at + separator.size();
    }
}

std::uint32_t outputLineColour(std::size_t k, std::u16string_view line) {
    if (line.starts_with(u"upx:")) return clrRed;
    if (k < 4) return clrGreen;
    if (k == 6 && line.substr(0, 3) == u"upx") return clrRed;
    return clrWhite;
}

void replaceInvalidText(std::u16string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF) {
            ++i;  // a pair: one character
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            line[i] = 0xFFFD;
        }
    }
}

OutputLineBuffer::Line OutputLineBuffer::next(std::u16string text) {
    const std::uint32_t colour = outputLineColour(position_++, text);
    return {std::move(text), colour};
}

std::vector<OutputLineBuffer::Line> OutputLineBuffer::add(std::u16string_view chunk) {
    pending_ += chunk;
    std::vector<std::u16string> lines = splitOutputLines(pending_, lineBreak_);
    if (lines.empty()) return {};
    // The last piece has no break after it yet. With CR LF a CR at its end
    // may be the first half of a break that the next chunk completes; it
    // stays pending with the piece.
    pending_ = std::move(lines.back());
    lines.pop_back();
    std::vector<Line> out;
    for (std::u16string& line : lines) {
        while (line.size() > kLongestLine) {
            out.push_back(next(line.substr(0, kLongestLine)));
            line.erase(0, kLongestLine);
        }
        out.push_back(next(std::move(line)));
    }
    while (pending_.size() > kLongestLine) {
        // Keep a CR that may begin a break with the rest.
        std::size_t cut = kLongestLine;
        if (pending_[cut - 1] == u'\r') --cut;
        out.push_back(next(pending_.substr(0, cut)));
        pending_.erase(0, cut);
    }
    return out;
}

std::vector<OutputLineBuffer::Line> OutputLineBuffer::finish() {
    if (pending_.empty()) return {};
    std::vector<Line> out{next(std::move(pending_))};
    pending_.clear();
    return out;
}

}  // namespace morvel
