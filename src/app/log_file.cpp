/*
 * Turns the log's UTF-16 text into UTF-8 bytes in one pass. Line feeds become the given line end,
 * surrogate pairs are joined into one code point, and the encoder gets one code point at a time,
 * so it never sees half a pair.
 */
#include "app/log_file.h"

#include <cstdint>

namespace morvel {
namespace {

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for one, gives E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string logFileBytes(std::u16string_view logText, std::string_view lineEnd) {
    std::string out;
    out.reserve(logText.size() + logText.size() / 8);
    for (std::size_t i = 0; i < logText.size(); ++i) {
        const char16_t c = logText[i];
        if (c == u'\n') {
            out += lineEnd;
        } else if (isHigh(c) && i + 1 < logText.size() && isLow(logText[i + 1])) {
            // Each half carries ten bits of the offset from 0x10000: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. The low half is then skipped, or it would follow as a
            // U+FFFD of its own.
            appendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(c) - 0xD800) << 10) + (logText[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    // A log whose last line was not ended still gets its line end.
    if (!logText.empty() && logText.back() != u'\n') out += lineEnd;
    return out;
}

}  // namespace morvel
