// The packer options the user types: how they split, where they go on the
// packer's command line and in the "Starting" line, what the packer gets,
// the refusal of an open quote, the dialog and the settings file.
#include <cstdio>
#include <string>
#include <vector>

#include "app/packer_options.h"
#include "argv_log.h"
#include "logic_fixture.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

using Split = std::optional<std::vector<std::u16string>>;

TEST(PackerOptionsSplit, SplitsAsTheDialogsNoteSays) {
    struct Case {
        const char* what;
        std::u16string text;
        Split options;
    };
    const Case cases[] = {
        {"plain", u"--lzma --overlay=strip  -f", std::vector<std::u16string>{u"--lzma", u"--overlay=strip", u"-f"}},
        {"tabs and blanks at the ends", u"\t --lzma \t", std::vector<std::u16string>{u"--lzma"}},
        {"empty", u"", std::vector<std::u16string>{}},
        {"only blanks", u"  \t ", std::vector<std::u16string>{}},
        {"quoted words", u"--name=\"a b\" \"c  d\"", std::vector<std::u16string>{u"--name=a b", u"c  d"}},
        {"an empty pair", u"-x \"\" -y", std::vector<std::u16string>{u"-x", u"", u"-y"}},
        {"escaped quotes", u"\"say \\\"hi\\\"\" \\\"bare\\\"", std::vector<std::u16string>{u"say \"hi\"", u"\"bare\""}},
        {"other backslashes kept", u"C:\\dir\\ \"x\\\\y\\n\"", std::vector<std::u16string>{u"C:\\dir\\", u"x\\\\y\\n"}},
        {"a quoted folder ending in a backslash", u"-o \"C:\\out dir\\\\\"", std::vector<std::u16string>{u"-o", u"C:\\out dir\\"}},
        {"2n backslashes before a quote give n and group", u"a\\\\\"b c\"", std::vector<std::u16string>{u"a\\b c"}},
        {"2n+1 backslashes give n and a quote", u"a\\\\\\\"b", std::vector<std::u16string>{u"a\\\"b"}},
        {"Unicode", u"--name=\u00e9t\u00e9 \"\u65e5\u672c \U0001F600\"",
         std::vector<std::u16string>{u"--name=\u00e9t\u00e9", u"\u65e5\u672c \U0001F600"}},
        {"an open quote", u"--lzma \"a b", std::nullopt},
        {"an escaped quote does not close", u"\"a\\\"", std::nullopt},
        {"a lone quote", u"\"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(splitPackerOptions(c.text), c.options);
    }
}

class PackerOptionsTest : public LogicTest {
protected:
    std::string argvLog() const { return folder / "argv.log"; }
    // One file packed with the options, its log and what the packer got.
    std::vector<std::vector<std::string>> runWith(const std::u16string& options) {
        folder.file("a.exe", sample(2000, 3));
        usePacker();
        addRows({folder / "a.exe"});
        setOptions(8, 1, 0);
        setKnob("FAKEUPX_ARGV_LOG", argvLog().c_str());
        frm().run().setExtraOptions(options);
        compress();
        setKnob("FAKEUPX_ARGV_LOG", nullptr);
        return fakeupx::readArgvLog(argvLog());
    }
};

// Each option reaches the packer exactly as split, after the level and
// silence switches and before the file; the "Starting" line shows them as
// the command line holds them.
TEST_F(PackerOptionsTest, ThePackerGetsEachOptionExactly) {
    const std::u16string typed = u"--lzma \"two words\" \"say \\\"hi\\\"\" \"\" tail\\ C:\\x\\ \u00e9";
    const auto runs = runWith(typed);
    ASSERT_EQ(runs.size(), 1u);
    const std::string file = folder / "a.exe";
    const std::vector<std::string> expected = {"-9", "-q", "--lzma", "two words", "say \"hi\"", "", "tail\\",
                                               "C:\\x\\", platform::toAnsi(u"\u00e9"), file};
    EXPECT_EQ(runs[0], expected);
    const auto lines = log();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, u"Starting " + u16(packerPath()) +
                                 u" -9 -q --lzma \"two words\" \"say \\\"hi\\\"\" \"\" tail\\ C:\\x\\ \u00e9 \"" +
                                 u16(file) + u"\"");
    EXPECT_EQ(lines[0].colour, clrWhite);
}

// No option text adds nothing, not even a blank.
TEST_F(PackerOptionsTest, NoOptionsLeaveTheCommandLineAsItWas) {
    const auto runs = runWith(u"   ");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"-9", "-q", folder / "a.exe"}));
    EXPECT_EQ(log().at(0).text, u"Starting " + u16(packerPath()) + u" -9 -q \"" + u16(folder / "a.exe") + u"\"");
}

// Options that cannot be used as typed are refused at Compress with one
// red line: no packer runs, no row is marked, the file is as it was. A
// lone surrogate is no character in any code page.
TEST_F(PackerOptionsTest, UnusableOptionsAreRefusedAtCompress) {
    struct Case {
        const char* what;
        std::u16string options;
        std::u16string line;
    };
    std::vector<Case> cases = {
        {"an open quote", u"--lzma \"--force",
         u"The packer options \"--lzma \"--force\" cannot be used - a quote is not closed"},
        {"a lone surrogate", u"--x=\xD800",
         u"The packer options \"--x=\xD800\" cannot be used - the system's code page cannot hold them"},
    };
#ifdef _WIN32
    cases.push_back({"beyond the code page", u"--x=\u65e5\u672c",
                     u"The packer options \"--x=\u65e5\u672c\" cannot be used - the system's code page cannot hold "
                     u"them"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        std::remove(argvLog().c_str());
        const auto runs = runWith(c.options);
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(log(), (std::vector<LogLine>{{c.line, clrRed, true}}));
        EXPECT_FALSE(isPacked(folder / "a.exe"));
        EXPECT_EQ(w().lstFiles.rowMark(0), controls::RowMark::None);
        EXPECT_EQ(w().cmdCompress.caption(), u"Compress");
    }
}

// The dialog opens with the options in use; OK takes its line for the next
// run, Cancel keeps them. A line that cannot be split is kept, to be
// mended, and said so at once.
TEST_F(PackerOptionsTest, TheDialogEditsTheOptions) {
    start();
    const std::size_t welcome = log().size();
    w().packerOptions.answer = u"--lzma";
    frm().lstFiles_PackerOptions();
    EXPECT_EQ(frm().run().extraOptions(), u"--lzma");
    w().packerOptions.answer.reset();
    frm().lstFiles_PackerOptions();
    EXPECT_EQ(frm().run().extraOptions(), u"--lzma");
    w().packerOptions.answer = u"\"open";
    frm().lstFiles_PackerOptions();
    EXPECT_EQ(frm().run().extraOptions(), u"\"open");
    frm().lstFiles_PackerOptions();
    EXPECT_EQ(w().packerOptions.opened, (std::vector<std::u16string>{u"", u"--lzma", u"--lzma", u"\"open"}));
    const auto lines = log();
    ASSERT_EQ(lines.size(), welcome + 2);
    EXPECT_EQ(lines[welcome],
              (LogLine{u"The packer options \"\"open\" cannot be used - a quote is not closed", clrRed, true}));
}

// Saved at close and back at the next start exactly, with quotes at both
// ends and blanks at the ends too, which the settings file would otherwise
// take off.
TEST_F(PackerOptionsTest, OptionsSurviveACloseExactly) {
    const std::u16string values[] = {u"", u"--lzma --overlay=strip", u"\"a b\"", u" --lzma ",
                                     u"'x' \"y\"", u"\"--name=\\\"q\\\"\" \u00e9"};
    for (const std::u16string& value : values) {
        SCOPED_TRACE(narrow(value));
        start();
        EXPECT_EQ(frm().run().extraOptions(), u"") << "a first start";
        frm().run().setExtraOptions(value);
        close();
        EXPECT_EQ(modINIHandling::ReadINI(u"General", u"ExtraOptions", u"?"), value);
        start();
        EXPECT_EQ(frm().run().extraOptions(), value);
        close();
        std::remove((folder / "Settings.ini").c_str());
    }
}

}  // namespace
}  // namespace morvel::testing
