#pragma once
// How the settings file's texts turn back into control values.
#include <cstdint>
#include <optional>
#include <string_view>

namespace morvel::settings {

// Decimal text, optionally signed, blanks around it allowed; a fraction is
// rounded to the nearest whole number, an exact half to the even neighbour.
// Empty when the text is anything else or the result leaves 16 bits.
std::optional<std::int16_t> wholeNumber(std::u16string_view text);

// "True" or "False" in any letter case, or a decimal number (0 is false).
std::optional<bool> truthValue(std::u16string_view text);

}  // namespace morvel::settings
