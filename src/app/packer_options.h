#pragma once
// The packer options the user types in "Packer options…", as the arguments
// the packer gets after the level and silence switches.
//
// Blanks and tabs separate options; a double quote begins or ends a quoted
// stretch, in which blanks belong to the option, and is itself dropped, so
// "" is an empty option; \" is a quote that belongs to the option; every
// other backslash is kept as it is. A quoted stretch that is never closed
// makes the text unusable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// The options, each exactly as the packer is to get it; nothing when a
// quote is not closed.
std::optional<std::vector<std::u16string>> splitPackerOptions(std::u16string_view text);

// The log's red line for options that cannot be used as typed: a quote is
// not closed, or the system's code page, in which the packer gets its
// command line, cannot hold a character (the packer would get another
// option); nothing when they can.
std::optional<std::u16string> packerOptionsRefusal(const std::u16string& text);

}  // namespace morvel
