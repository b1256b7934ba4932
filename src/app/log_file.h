#pragma once
// The log as a text file: what "Save log as…" writes.
#include <string>
#include <string_view>

namespace morvel {

// The log's text (its lines separated by '\n', as the log control gives
// it) as UTF-8, each line ended by lineEnd, the empty paragraph after the
// last line break left out. A lone surrogate, which UTF-8 cannot hold,
// becomes U+FFFD.
std::string logFileBytes(std::u16string_view logText, std::string_view lineEnd);

// The name the save dialog offers first.
inline constexpr std::u16string_view kLogFileName = u"Morvel log.txt";

}  // namespace morvel
