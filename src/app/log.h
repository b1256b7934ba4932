#pragma once
// The log: every line the program shows goes through AddLog, in one of the
// three log colours.
#include <cstdint>
#include <string>

#include "app/controls.h"

namespace morvel {

// Log colours, 0x00BBGGRR.
inline constexpr std::uint32_t clrWhite = 0xFFFFFF;
inline constexpr std::uint32_t clrGreen = 0x00A700;
inline constexpr std::uint32_t clrRed = 0x0000D2;

class Log {
public:
    explicit Log(controls::RichTextBox& rtbLog) : rtbLog_(rtbLog) {}

    // Appends text, without the spaces at its ends, and a line break, in one
    // colour, centred; leaves the caret at the end.
    void AddLog(std::u16string text, std::uint32_t colour);

    // Empties the log. It holds no positions of its own, so lines added
    // afterwards, also those of a run in progress, start at the top.
    void clear();

private:
    controls::RichTextBox& rtbLog_;
};

}  // namespace morvel
