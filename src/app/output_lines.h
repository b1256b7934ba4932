#pragma once
// Splitting a chunk of packer output into lines and choosing their colours.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/conventions.h"

namespace morvel {

// The lines of a chunk, in order: the pieces between line breaks. With CR LF
// only the exact pair ends a line; with LF a CR directly before the LF goes
// with it, and a lone CR stays inside its line. n breaks give n + 1 lines
// (the last one empty when the chunk ends in a break); an empty chunk has no
// lines.
std::vector<std::u16string> splitOutputLines(std::u16string_view chunk, platform::LineBreak lineBreak);

// line with every lone surrogate replaced by U+FFFD. A byte of packer
// output that is not valid in the code page comes out of the decoding as
// one (so that bytes decoded and encoded again stay themselves); the log
// only shows the text, and shows such a byte as the replacement character.
void replaceInvalidText(std::u16string& line);

// The colour of the line at position k of its chunk: the first four lines
// green, then white, but a seventh line that starts with "upx" red.
std::uint32_t outputLineColour(std::size_t k, std::u16string_view line);

}  // namespace morvel
