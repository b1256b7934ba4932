/*
 * Checks what readProfileString makes of a profile file, byte by byte, on POSIX and on Windows.
 * The table holds whole files as text. The test loop writes each into a scratch folder, asks for
 * one key and compares the answer. That answer is an optional: an empty string means the key is
 * there with nothing after the equals sign, while nullopt means the key was not found. The last
 * test puts a folder where the file should be.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scratch_folder.h"

namespace morvel::platform {
namespace {

// One lookup: the file's bytes, the names asked for and the answer. Section and key are given as
// the caller would write them, so they may differ from the file in letter case.
struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    std::string section;
    std::string key;
    std::optional<std::string> expected;  // nullopt: the caller's default applies
};

// Must stand before kReadCases, which copies it while the file's globals are set up in order. The
// length matters because GetPrivateProfileString cuts a value to its caller's buffer, so a short
// fixed buffer would show here.
const std::string kLong(4000, 'p');

// The search ends at the first section that matches: with A=1 in one [S] and B=2 in a second, B is
// missing. Only the outermost pair of quotes goes, so ""a"" gives "a" with its quotes. In the last
// case 0xC9 and 0xE9 are one letter in two cases in Latin-1, yet the names must not match.
const ReadCase kReadCases[] = {
    {"names ignore letter case", "[General]\r\nPath=C:\\upx.exe\r\n", "gENERAL", "PATH", "C:\\upx.exe"},
    {"blanks around names and value", "  [ General ]  \r\n \t Path  =  a b \t \r\n", "General", "Path", "a b"},
    {"double quotes removed", "[S]\r\nK=\"a b\"\r\n", "S", "K", "a b"},
    {"single quotes removed", "[S]\r\nK='a'\r\n", "S", "K", "a"},
    {"only one pair of quotes", "[S]\r\nK=\"\"a\"\"\r\n", "S", "K", "\"a\""},
    {"blanks inside quotes kept", "[S]\r\nK= \" a \" \r\n", "S", "K", " a "},
    {"unmatched quotes kept", "[S]\r\nK=\"a'\r\n", "S", "K", "\"a'"},
    {"a lone quote kept", "[S]\r\nK=\"\r\n", "S", "K", "\""},
    {"quotes not around the whole value kept", "[S]\r\nK=\"a\" b\r\n", "S", "K", "\"a\" b"},
    {"comment line skipped", "[S]\r\n;K=1\r\n  ; K=2\r\nK=3\r\n", "S", "K", "3"},
    {"commented-out key is missing", "[S]\r\n;K=1\r\n", "S", "K", std::nullopt},
    {"semicolon inside a value is value", "[S]\r\nK=a ; b\r\n", "S", "K", "a ; b"},
    {"first equals sign splits", "[S]\r\nK=a=b\r\n", "S", "K", "a=b"},
    {"text after the section name ignored", "[S] ; note\r\nK=1\r\n", "S", "K", "1"},
    {"first of two keys wins", "[S]\r\nK=1\r\nk=2\r\n", "S", "K", "1"},
    {"first of two sections wins", "[S]\r\nA=1\r\n[s]\r\nA=2\r\n", "S", "A", "1"},
    {"key only in the second of two sections is missing", "[S]\r\nA=1\r\n[S]\r\nB=2\r\n", "S", "B", std::nullopt},
    {"empty value is empty, not missing", "[S]\r\nK=\r\n", "S", "K", ""},
    {"blank value is empty", "[S]\r\nK=   \r\n", "S", "K", ""},
    {"empty quotes are empty", "[S]\r\nK=\"\"\r\n", "S", "K", ""},
    {"missing section", "[T]\r\nK=1\r\n", "S", "K", std::nullopt},
    {"missing key", "[S]\r\nA=1\r\n", "S", "K", std::nullopt},
    {"key of the next section not taken", "[S]\r\nA=1\r\n[T]\r\nK=1\r\n", "S", "K", std::nullopt},
    {"key before any section belongs to none", "K=1\r\n[S]\r\n", "S", "K", std::nullopt},
#ifdef _WIN32
    // Wine's profile functions take such a line for the key, with no value,
    // which shadows the later K and reads as missing.
    {"line without equals sign is a key without value", "[S]\r\nK\r\nK=2\r\n", "S", "K", std::nullopt},
#else
    {"line without equals sign ignored", "[S]\r\nK\r\nK=2\r\n", "S", "K", "2"},
#endif
    {"unclosed bracket is not a section", "[S]\r\n[T\r\nK=1\r\n", "S", "K", "1"},
    {"empty file", "", "S", "K", std::nullopt},
    {"missing file", std::nullopt, "S", "K", std::nullopt},
    {"LF line ends", "[S]\nA=1\nK=v\n", "S", "K", "v"},
    {"no final line break", "[S]\r\nK=v", "S", "K", "v"},
    {"CR at the very end", "[S]\r\nK=v\r", "S", "K", "v"},
    {"4000-character value read whole", "[S]\r\nK=" + kLong + "\r\n", "S", "K", kLong},
    {"bytes that are not UTF-8", "[S\xE9]\r\nK\xFF=\x80\xC3(\xFE\r\n", "S\xE9", "K\xFF", "\x80\xC3(\xFE"},
    {"only ASCII letters fold", "[\xC9]\r\nK=1\r\n", "\xE9", "K", std::nullopt},
};

TEST(ProfileRead, Table) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that the case without a file can't find the one before
        // it.
        const testing::ScratchFolder folder;
        const std::string path = folder / "Settings.ini";
        if (c.file) folder.file("Settings.ini", *c.file);
        // Compared as optionals, so an empty value and a missing key can't pass for each other.
        EXPECT_EQ(readProfileString(c.section, c.key, path), c.expected);
    }
}

// On POSIX a folder can be opened for reading and fails only at the first read, so the reader must
// take that later failure as missing too.
TEST(ProfileRead, FolderInPlaceOfFileReadsAsMissing) {
    const testing::ScratchFolder folder;
    folder.folder("Settings.ini");
    EXPECT_EQ(readProfileString("S", "K", folder / "Settings.ini"), std::nullopt);
}

}  // namespace
}  // namespace morvel::platform
