#pragma once
// The log as the user sees it: its lines with the colour and alignment the
// RichEdit control itself reports for each.
#include <richedit.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/win32/win32_api.h"

namespace morvel::testing {

struct LogLine {
    std::u16string text;
    std::uint32_t colour;  // 0x00BBGGRR of the line's first character
    bool centred;
};

inline void selectRange(HWND log, LONG from, LONG to) {
    CHARRANGE range{from, to};
    SendMessageW(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

inline CHARRANGE currentSelection(HWND log) {
    CHARRANGE range{};
    SendMessageW(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

// Every paragraph but the empty one after the last break. Moves the
// selection; the caret is put back at the end.
inline std::vector<LogLine> logLines(HWND log, const std::u16string& text) {
    std::vector<LogLine> lines;
    LONG start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n') continue;
        const LONG end = static_cast<LONG>(i);
        selectRange(log, start, end == start ? end + 1 : end);
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        SendMessageW(log, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        PARAFORMAT2 para{};
        para.cbSize = sizeof para;
        SendMessageW(log, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&para));
        lines.push_back({text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
                         static_cast<std::uint32_t>(format.crTextColor), para.wAlignment == PFA_CENTER});
        start = end + 1;
    }
    const LONG all = static_cast<LONG>(text.size());
    selectRange(log, all, all);
    return lines;
}

}  // namespace morvel::testing
