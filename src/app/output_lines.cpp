#include "app/output_lines.h"

#include "app/frmUPXGUI.h"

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

}  // namespace morvel
