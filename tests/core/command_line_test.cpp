/*
 * Checks how splitCommandLine cuts a line into arguments, by a table of lines and the exact
 * arguments expected from each. Blanks and tabs separate arguments outside quotes, quotes group
 * text without being kept, and a backslash escapes only in front of a quote. Bytes outside ASCII
 * must pass through unchanged, valid UTF-8 or not.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace morvel::platform {
namespace {

using namespace std::string_view_literals;

// An empty args list means the line holds no argument at all; a list with one empty string means
// an argument that is present but empty, as a pair of quotes gives.
struct SplitCase {
    const char* what;
    std::string_view line;
    std::vector<std::string> args;
};

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    // In front of a quote, each two backslashes give one. If the count is even the quote opens or
    // closes a group; if it is odd the last backslash makes the quote literal. So a\\"b c" gives
    // a\b c, and a\\\"b gives a\"b. A group left open runs to the end of the line.
    const SplitCase cases[] = {
        {"plain arguments", "upx -9 a.exe", {"upx", "-9", "a.exe"}},
        {"quoted name with blanks", R"(upx "my file.exe")", {"upx", "my file.exe"}},
        {"quotes inside a word", R"(a"b c"d)", {"ab cd"}},
        {"escaped quote", R"(a\"b)", {R"(a"b)"}},
        {"two backslashes open a quote", R"(a\\"b c")", {R"(a\b c)"}},
        {"three backslashes, literal quote", R"(a\\\"b)", {R"(a\"b)"}},
        {"four backslashes, quote opens", R"(\\\\"a b)", {R"(\\a b)"}},
        {"trailing backslash inside quotes", R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}},
        {"backslashes not before a quote", R"(C:\a\b C:\a\\b)", {R"(C:\a\b)", R"(C:\a\\b)"}},
        {"backslashes at the end", R"(a\\)", {R"(a\\)"}},
        {"tabs separate", "a\tb\t\tc", {"a", "b", "c"}},
        {"tab inside quotes is kept", "\"a\tb\"", {"a\tb"}},
        {"several blanks", "a    b", {"a", "b"}},
        {"leading and trailing blanks", "  \ta b \t ", {"a", "b"}},
        {"empty line", "", {}},
        {"only blanks", " \t  ", {}},
        {"empty quoted argument", R"("")", {""}},
        {"empty quoted argument between others", R"(a "" b)", {"a", "", "b"}},
        // No special case for a doubled quote inside quotes: it closes and
        // reopens the group.
        {"doubled quote inside quotes", R"("a""b" c)", {"ab", "c"}},
        {"four quotes", R"("""")", {""}},
        {"unterminated quote", R"(a "b  c)", {"a", "b  c"}},
        {"lone quote", R"(")", {""}},
        {"UTF-8 kept as is", "\"Gr\xC3\xBC\xC3\x9F" "e.exe\" \xE6\x97\xA5", {"Gr\xC3\xBC\xC3\x9F" "e.exe", "\xE6\x97\xA5"}},
        {"non-UTF-8 bytes kept as is", "\xFF\xFE \"\xFF b\"", {"\xFF\xFE", "\xFF b"}},
        {"argument starting with a dash", "upx -d -- -file.exe", {"upx", "-d", "--", "-file.exe"}},
        // The packer path goes into the command line unquoted, so a blank in
        // it splits the program name.
        {"unquoted packer path with a blank",
         R"(/opt/my tools/upx -9 -qq "/home/u/a b.exe")",
         {"/opt/my", "tools/upx", "-9", "-qq", "/home/u/a b.exe"}},
        {"quoted packer path, quote in the file name",
         R"("/opt/my tools/upx" -d "x\"y.exe")",
         {"/opt/my tools/upx", "-d", R"(x"y.exe)"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": [" + std::string(c.line) + "]");
        // Comparing whole vectors also catches an extra or a lost argument, not just wrong text.
        EXPECT_EQ(splitCommandLine(c.line), c.args);
    }
}

}  // namespace
}  // namespace morvel::platform
