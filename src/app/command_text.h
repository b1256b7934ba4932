#pragma once
// The packer's command line, built from the window's options.
#include <cstdint>
#include <string>
#include <vector>

namespace morvel {

struct PackOptions {
    bool decompress = false;
    bool test = false;
    bool list = false;
    std::int16_t compressionIndex = 0;  // 0..8 levels 1..9, 9 best, 10 brute, -1 typed text
    std::int16_t silenceIndex = 0;      // 0..3, -1 typed text
    // The user's own options, each one argument exactly as the packer is
    // to get it, after the silence switch.
    std::vector<std::u16string> extraArguments;
};

// The packer path, one operation token, one silence switch, the extra
// arguments; every piece ends in a blank. A path with a blank, a tab or a quote is quoted, since
// unquoted it would name another program.
std::u16string commandText(const std::u16string& packerPath, const PackOptions& options);

// A file name as exactly one argument under the command-line rules: in
// double quotes, a quote inside it as \" and backslashes before a quote or
// at the end doubled. A name without quotes or trailing backslashes is just
// put in quotes.
std::u16string quoteArgument(const std::u16string& name);

// An argument as the command line holds it: as it is when that reads back
// as the same one argument, else quoted as above.
std::u16string commandLineArgument(const std::u16string& argument);

}  // namespace morvel
