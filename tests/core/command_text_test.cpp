// The packer command line built from the window's options.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_text.h"
#include "platform/codepage.h"
#include "platform/command_line.h"

using morvel::commandText;
using morvel::PackOptions;
using morvel::quoteArgument;
using morvel::platform::fromAnsi;
using morvel::platform::splitCommandLine;
using morvel::platform::toAnsi;

namespace {

// The operation of a case; PackOptions holds it as three flags, and Compress is the state with
// none of them set.
enum class Op { Compress, Decompress, Test, List };

// Level and silence are indexes, not the switches themselves: level 0 is expected to give -1, 8
// gives -9, 9 gives --best and 10 gives --brute, while silence 1 gives -q and 2 gives -qq.
PackOptions options(Op op, std::int16_t level, std::int16_t silence) {
    PackOptions o;
    o.decompress = op == Op::Decompress;
    o.test = op == Op::Test;
    o.list = op == Op::List;
    o.compressionIndex = level;
    o.silenceIndex = silence;
    return o;
}

struct Case {
    const char* packer;
    Op op;
    std::int16_t level, silence;
    const char* name;
    const char* commandLine;
};

}  // namespace

TEST(CommandText, ExactCommandLines) {
    // The packer path is quoted only where it needs it, the file name in every case. Level counts
    // only when compressing, so List with level 10 gives just -l. A backslash is doubled only
    // before a quote: a name ending in one gets two, or it would escape the closing quote, while
    // the one inside a\b stays single.
    const Case cases[] = {
        {"/opt/upx", Op::Compress, 0, 0, "/d/a.exe", "/opt/upx -1 \"/d/a.exe\""},
        {"/opt/upx", Op::Compress, 8, 1, "/d/a.exe", "/opt/upx -9 -q \"/d/a.exe\""},
        {"/opt/upx", Op::Compress, 9, 2, "/d/a.exe", "/opt/upx --best -qq \"/d/a.exe\""},
        {"/opt/upx", Op::Compress, 10, 3, "/d/a.exe", "/opt/upx --brute \"/d/a.exe\""},
        {"/opt/upx", Op::Compress, -1, -1, "/d/a.exe", "/opt/upx -0 \"/d/a.exe\""},
        {"/opt/upx", Op::Decompress, 9, 2, "/d/a.exe", "/opt/upx -d -qq \"/d/a.exe\""},
        {"/opt/upx", Op::Test, 5, 1, "/d/a.exe", "/opt/upx -t -q \"/d/a.exe\""},
        {"/opt/upx", Op::List, 10, 0, "/d/a.exe", "/opt/upx -l \"/d/a.exe\""},
        {"C:\\Tools\\upx.exe", Op::Decompress, 0, 2, "D:\\Bin\\App.exe", "C:\\Tools\\upx.exe -d -qq \"D:\\Bin\\App.exe\""},
        {"/my tools/upx", Op::Compress, 3, 0, "/d/a b.exe", "\"/my tools/upx\" -4 \"/d/a b.exe\""},
        {"/my\ttools/upx", Op::Compress, 3, 0, "x", "\"/my\ttools/upx\" -4 \"x\""},
        {"/opt/upx", Op::Compress, 0, 0, "/d/say \"hi\".exe", "/opt/upx -1 \"/d/say \\\"hi\\\".exe\""},
        {"/opt/upx", Op::Compress, 0, 0, "/d/a\\\"b", "/opt/upx -1 \"/d/a\\\\\\\"b\""},
        {"/opt/upx", Op::Compress, 0, 0, "/d/dir\\", "/opt/upx -1 \"/d/dir\\\\\""},
        {"/opt/upx", Op::Compress, 0, 0, "/d/a\\b", "/opt/upx -1 \"/d/a\\b\""},
        {"/opt/upx", Op::Compress, 0, 0, "-rf", "/opt/upx -1 \"-rf\""},
    };
    for (const Case& c : cases) {
        // No blank is added between the two parts here, so the one before the file name has to
        // come from the calls themselves.
        const std::u16string line =
            commandText(fromAnsi(c.packer), options(c.op, c.level, c.silence)) + quoteArgument(fromAnsi(c.name));
        EXPECT_EQ(toAnsi(line), c.commandLine) << c.packer << " | " << c.name;
    }
}

// Whatever the options, the packer receives its path, the switches and the
// file name as exactly one argument, byte for byte.
TEST(CommandText, EveryCombinationReachesThePackerAsMeant) {
    // With 3 packers, 4 operations, 12 levels, 5 silence values and 9 names, the loops check 6480
    // command lines.
    const std::vector<std::string> packers = {"/opt/upx", "/opt/my tools/upx", "/a\"b/upx"};
    // The names go through fromAnsi and back through toAnsi, so the conversion must lose nothing,
    // even for the bytes FF FE, which are not UTF-8.
    const std::vector<std::string> names = {
        "/d/a.exe", "/d/a b.exe", "/d/q\"uote", "/d/back\\slash", "/d/trail\\", "/d/x\\\"y", "\t-lead", "/d/\xff\xfe.bin",
        "/d/\xe2\x82\xac"};
    for (const auto& packer : packers) {
        for (Op op : {Op::Compress, Op::Decompress, Op::Test, Op::List}) {
            for (std::int16_t level = -1; level <= 10; ++level) {
                for (std::int16_t silence = -1; silence <= 3; ++silence) {
                    for (const auto& name : names) {
                        const auto line = commandText(fromAnsi(packer), options(op, level, silence)) +
                                          quoteArgument(fromAnsi(name));
                        // The expected values are the raw strings, because splitting must undo
                        // whatever quoting was added.
                        std::vector<std::string> expected = {packer};
                        if (op == Op::Decompress) expected.push_back("-d");
                        if (op == Op::Test) expected.push_back("-t");
                        if (op == Op::List) expected.push_back("-l");
                        if (op == Op::Compress) {
                            // Level -1 gives -0 and level 8 gives -9; only the two highest levels
                            // have switches with names.
                            expected.push_back(level == 9    ? "--best"
                                               : level == 10 ? "--brute"
                                                             : "-" + std::to_string(level + 1));
                        }
                        // Silence -1, 0 and 3 add no switch, so the next argument is then the file
                        // name.
                        if (silence == 1) expected.push_back("-q");
                        if (silence == 2) expected.push_back("-qq");
                        expected.push_back(name);
                        ASSERT_EQ(splitCommandLine(toAnsi(line)), expected) << toAnsi(line);
                    }
                }
            }
        }
    }
}

// The user's own arguments come after the switches and before the file,
// each read back by the command-line rules as exactly itself, and shown
// unquoted where that reads back the same.
TEST(CommandText, ExtraArgumentsReachThePackerExactly) {
    struct Case {
        std::string argument;
        std::string shown;  // as the command line holds it
    };
    // An empty argument needs its quotes or it would vanish. A trailing backslash can stay bare
    // before a blank, but once a space forces quotes it is doubled, so that the closing quote
    // still closes.
    const Case cases[] = {
        {"--lzma", "--lzma"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"q\"uote", "\"q\\\"uote\""},
        {"trail\\", "trail\\"},
        {"trail space\\", "\"trail space\\\\\""},
        {"\\\"", "\"\\\\\\\"\""},
        {"C:\\a b\\\\", "\"C:\\a b\\\\\\\\\""},
        {"\xc3\xa9", "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // Only the silence index and the extra arguments are set; the expected -1 relies on a new
        // PackOptions having compression index 0 and no operation flag set.
        PackOptions o;
        o.silenceIndex = 1;
        // The -f after the tested argument shows whether that argument ends where it should: an
        // unclosed quote would swallow the blank and join the two.
        o.extraArguments = {fromAnsi(c.argument), u"-f"};
        const std::u16string line = commandText(u"/opt/upx", o) + quoteArgument(u"/d/a.exe");
        EXPECT_EQ(toAnsi(line), "/opt/upx -1 -q " + c.shown + " -f \"/d/a.exe\"");
        // The exact text alone would not prove that the quoting is right; splitting it again shows
        // that the packer gets c.argument itself.
        EXPECT_EQ(splitCommandLine(toAnsi(line)),
                  (std::vector<std::string>{"/opt/upx", "-1", "-q", c.argument, "-f", "/d/a.exe"}));
    }
}
