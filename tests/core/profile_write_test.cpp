/*
 * Checks writeProfileString by the file it leaves. A table gives the bytes before a write, the
 * write, and the bytes after it; each value is then read back with readProfileString, so writer
 * and reader are held to the same rules. A second table lists names and values that must be
 * refused with the file unchanged. Throughout, the folder is listed as well, or the bytes
 * compared, to show that a write leaves nothing else behind.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "scratch_folder.h"

namespace morvel::platform {
namespace {

// Opened in binary because text mode on Windows would turn CR LF into LF and hide a changed line
// end. A file that can't be opened gives nullopt, which is unequal to any expected text, even an
// empty one.
std::optional<std::string> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists one level, files and folders alike. The set makes the comparison independent of the order
// in which the system lists them.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// One write of one key. The value is what the caller passes and must get back; the form it takes
// in the file, with added quotes for instance, shows only in the bytes after.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file yet
    std::string section, key, value;
    std::string after;
};

// A new key goes below the last key of its section: z=3 lands under x=1, above the empty line and
// the comment that lead up to [B]. Without keys it goes right under the section name. A replaced
// value takes the rest of its line but not the line end: "  X = old  " becomes "  X = new", with
// the blanks before it kept. Added lines end in CR LF even in an LF file.
const WriteCase kWriteCases[] = {
    {"new file", std::nullopt, "General", "Path", "/opt/upx", "[General]\r\nPath=/opt/upx\r\n"},
    {"empty file", "", "A", "k", "v", "[A]\r\nk=v\r\n"},
    {"new section at the end", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
    {"new section after a file without final line break", "[A]\r\nx=1", "B", "k", "v",
     "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
    {"new section in a file with LF line ends", "[A]\nx=1\n", "B", "k", "v", "[A]\nx=1\n[B]\r\nk=v\r\n"},
    {"new key after the section's last key, before blanks and comments",
     "[A]\r\nx=1\r\n\r\n; about B\r\n[B]\r\ny=2\r\n", "a", "z", "3",
     "[A]\r\nx=1\r\nz=3\r\n\r\n; about B\r\n[B]\r\ny=2\r\n"},
    {"new key in a section without keys", "[A]\r\n;x=1\r\n[B]\r\n", "A", "x", "2", "[A]\r\nx=2\r\n;x=1\r\n[B]\r\n"},
    {"new key after a section name without line break", "[A]", "A", "k", "v", "[A]\r\nk=v\r\n"},
    {"new key after a last line without line break", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
    {"key before any section is not the section's", "k=1\r\n[A]\r\n", "A", "k", "2", "k=1\r\n[A]\r\nk=2\r\n"},
    {"replaced value, every other byte kept", "; top\r\n\r\n[A]\r\n  X = old  \r\nother=1\n[B]\r\nX=b",
     "A", "x", "new", "; top\r\n\r\n[A]\r\n  X = new\r\nother=1\n[B]\r\nX=b"},
    {"replaced value keeps an LF line end", "[A]\nx=1\ny=2\n", "A", "x", "9", "[A]\nx=9\ny=2\n"},
    {"replaced value on a last line without line break", "[A]\r\nx=1", "A", "x", "9", "[A]\r\nx=9"},
    {"replaced value keeps the file's spelling of names", "[GENERAL]\r\nPATH=a\r\n", "General", "Path", "b",
     "[GENERAL]\r\nPATH=b\r\n"},
    {"key in the second of two sections", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "3",
     "[A]\r\nk=1\r\n[B]\r\nk=3\r\n"},
    {"first of two equal keys", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nk=2\r\n"},
    {"first of two equal sections", "[A]\r\nx=1\r\n[A]\r\nk=2\r\n", "A", "k", "3",
     "[A]\r\nx=1\r\nk=3\r\n[A]\r\nk=2\r\n"},
    {"empty value", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
    {"bytes that are not UTF-8 kept and written", "[A]\r\nn=\xFF\xFE\r\n", "A", "k\xE9", "\x80",
     "[A]\r\nn=\xFF\xFE\r\nk\xE9=\x80\r\n"},
    // The reader drops blanks at the ends and one pair of quotes: values
    // that have them go in one more pair of quotes.
    {"blanks at the ends of a value", "[A]\r\nk=1\r\n", "A", "k", " /opt/upx\t", "[A]\r\nk=\" /opt/upx\t\"\r\n"},
    {"a value in double quotes", "", "A", "k", "\"/opt/upx\"", "[A]\r\nk=\"\"/opt/upx\"\"\r\n"},
    {"a value in single quotes", "", "A", "k", "'x'", "[A]\r\nk=\"'x'\"\r\n"},
    {"a quote at one end only is written as it is", "", "A", "k", "\"x", "[A]\r\nk=\"x\r\n"},
};

TEST(ProfileWrite, Table) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        const testing::ScratchFolder folder;
        const std::string path = folder / "Settings.ini";
        // Without a file the write itself has to create it. An empty string still makes a file, of
        // zero bytes, which is a case of its own.
        if (c.before) folder.file("Settings.ini", *c.before);
        ASSERT_TRUE(writeProfileString(c.section, c.key, c.value, path));
#ifndef _WIN32
        // Windows' own profile functions are no oracle for the bytes: Wine's
        // rewrite the whole file in a form of their own. What they read is
        // checked.
        EXPECT_EQ(bytesOf(path), c.after);
#endif
        // Asked with the caller's spelling, not the file's, so this also shows that a key written
        // under [GENERAL] is found as General. It runs on every platform, unlike the comparison of
        // bytes.
        EXPECT_EQ(readProfileString(c.section, c.key, path), c.value);
        // A new file that the writer used on the way must be gone, or have taken the settings
        // file's name, by the time it returns.
        EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"Settings.ini"});
    }
}

// Input that must be refused. The fields are std::string so that a value can hold a NUL: the last
// case gives its length as 3, since a bare literal would end after the "a".
struct RejectedCase {
    const char* name;
    std::string section, key, value;
};

// Each would leave a line that reads back as something else.
const RejectedCase kRejected[] = {
    {"empty section", "", "k", "v"},
    {"empty key", "A", "", "v"},
    {"equals sign in the key", "A", "a=b", "v"},
    {"key that opens a section", "A", "[k", "v"},
    {"key that is a comment", "A", ";k", "v"},
    {"blank around the key", "A", " k", "v"},
    {"blank around the section", "A ", "k", "v"},
    {"line break in the section", "A\nB", "k", "v"},
    {"line feed in the value", "A", "k", "a\nb"},
    {"carriage return in the value", "A", "k", "a\rb"},
    {"NUL in the value", "A", "k", std::string("a\0b", 3)},
};

// The cases share one file, which works because none of them may change it. After a failure the
// loop goes on, and a file changed by one case then shows in those after it as well.
TEST(ProfileWrite, RejectsWhatWouldBreakTheFile) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    const std::string before = "[A]\r\nk=1\r\n";
    folder.file("Settings.ini", before);
    for (const RejectedCase& c : kRejected) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(writeProfileString(c.section, c.key, c.value, path));
        // Returning false is not enough: the bytes show that the check comes before anything is
        // written. This holds on Windows too, as a refused write leaves no rewritten file to
        // compare.
        EXPECT_EQ(bytesOf(path), before);
    }
}

// The writer creates a missing file but not a missing folder.
TEST(ProfileWrite, MissingFolderFailsAndCreatesNothing) {
    const testing::ScratchFolder folder;
    EXPECT_FALSE(writeProfileString("A", "k", "v", folder / "none/Settings.ini"));
    // Empty means that neither the folder "none" nor a half-made file was left in the root.
    EXPECT_TRUE(namesIn(folder.root()).empty());
}

}  // namespace
}  // namespace morvel::platform
