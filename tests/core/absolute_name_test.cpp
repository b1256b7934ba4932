// Names made absolute from the text alone, as `realpath -s` makes them: the
// POSIX and the Windows forms, both checked on every platform.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/absolute_name.h"
#include "platform/current_folder.h"
#include "platform/file_facts.h"

namespace {

using morvel::platform::absoluteName;
using morvel::platform::NameStyle;

// Cuts each UTF-16 unit down to one char, which is exact for ASCII only. It serves the failure
// messages, never a comparison.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Passes the current folder as text, so no row depends on the folder the test runs in.
TEST(AbsoluteName, PosixNames) {
    struct Case {
        std::u16string name, current, expected;
    };
    // A relative name is joined to current and then reduced part by part. From /home/u,
    // "../../../../a" drops u and home, and the two ".." left over stop at the root, giving "/a".
    // Only parts that are exactly "." or ".." are special, so "..." and "..a" stay. Repeated and
    // trailing slashes vanish, yet the root keeps its own. An empty name stays empty instead of
    // becoming the current folder.
    const Case cases[] = {
        {u"a", u"/home/u", u"/home/u/a"},
        {u"./a", u"/home/u", u"/home/u/a"},
        {u"../a", u"/home/u", u"/home/a"},
        {u"d/../a", u"/home/u", u"/home/u/a"},
        {u"d/./e//f/", u"/home/u", u"/home/u/d/e/f"},
        {u".", u"/home/u", u"/home/u"},
        {u"..", u"/home/u", u"/home"},
        {u"../../../../a", u"/home/u", u"/a"},
        {u"/x/./y/../z", u"/home/u", u"/x/z"},
        {u"//x///y", u"/home/u", u"/x/y"},
        {u"/..", u"/home/u", u"/"},
        {u"/", u"/home/u", u"/"},
        {u"a", u"/", u"/a"},
        {u"a", u"/home/u/", u"/home/u/a"},
        {u"...", u"/home/u", u"/home/u/..."},
        {u"..a/.b", u"/home/u", u"/home/u/..a/.b"},
        {u"b c", u"/home/a b", u"/home/a b/b c"},
        {u"a\\..\\b", u"/home/u", u"/home/u/a\\..\\b"},  // a backslash is part of a POSIX name
        {u"C:a", u"/home/u", u"/home/u/C:a"},
        {u"", u"/home/u", u""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message
    // tells which row it was.
    for (const Case& c : cases) {
        EXPECT_EQ(absoluteName(c.name, c.current, NameStyle::Posix), c.expected)
            << "\"" << narrow(c.name) << "\" from " << narrow(c.current);
    }
}

TEST(AbsoluteName, WindowsNames) {
    // The current folders the system keeps for other drives: D has one, E
    // has none.
    const std::map<char16_t, std::u16string> driveFolders = {{u'D', u"D:\\work\\d"}, {u'd', u"D:\\work\\d"}};
    // An empty answer means that the drive has no folder of its own, and the name then starts at
    // the drive's root, as the E rows expect. Both cases of D are in the map because the lookup
    // compares the letter exactly.
    const auto driveFolder = [&](char16_t drive) {
        const auto it = driveFolders.find(drive);
        return it == driveFolders.end() ? std::u16string() : it->second;
    };
    struct Case {
        std::u16string name, current, expected;
    };
    const Case cases[] = {
        {u"a", u"C:\\Users\\u", u"C:\\Users\\u\\a"},
        {u".\\a", u"C:\\Users\\u", u"C:\\Users\\u\\a"},
        {u"..\\a", u"C:\\Users\\u", u"C:\\Users\\a"},
        {u"../a", u"C:\\Users\\u", u"C:\\Users\\a"},
        {u"d/./e\\\\f\\", u"C:\\Users\\u", u"C:\\Users\\u\\d\\e\\f"},
        {u"..\\..\\..\\a", u"C:\\Users\\u", u"C:\\a"},
        {u".", u"C:\\", u"C:\\"},
        {u"a", u"C:\\", u"C:\\a"},
        {u"C:\\x\\..\\y", u"D:\\w", u"C:\\y"},
        {u"c:/x/./y", u"D:\\w", u"c:\\x\\y"},
        {u"C:\\..", u"D:\\w", u"C:\\"},
        {u"C:", u"C:\\Users\\u", u"C:\\Users\\u"},
        {u"C:a", u"C:\\Users\\u", u"C:\\Users\\u\\a"},
        {u"c:..\\a", u"C:\\Users\\u", u"C:\\Users\\a"},
        {u"D:a", u"C:\\Users\\u", u"D:\\work\\d\\a"},
        {u"d:..", u"C:\\Users\\u", u"D:\\work"},
        {u"E:a", u"C:\\Users\\u", u"E:\\a"},
        {u"E:", u"C:\\Users\\u", u"E:\\"},
        {u"\\a\\b", u"C:\\Users\\u", u"C:\\a\\b"},
        {u"/a/../b", u"C:\\Users\\u", u"C:\\b"},
        {u"\\\\server\\share\\a\\..\\b", u"C:\\Users\\u", u"\\\\server\\share\\b"},
        {u"//server/share/./a", u"C:\\Users\\u", u"\\\\server\\share\\a"},
        {u"\\\\server\\share\\..\\..\\a", u"C:\\Users\\u", u"\\\\server\\share\\a"},
        {u"\\\\server\\share", u"C:\\Users\\u", u"\\\\server\\share"},
        {u"a\\..\\b", u"\\\\server\\share\\dir", u"\\\\server\\share\\dir\\b"},
        {u"..\\..\\b", u"\\\\server\\share\\dir", u"\\\\server\\share\\b"},
        {u"\\b", u"\\\\server\\share\\dir", u"\\\\server\\share\\b"},
        {u"\\\\?\\C:\\a\\..\\b", u"C:\\Users\\u", u"\\\\?\\C:\\a\\..\\b"},
        {u"\\\\.\\pipe\\p", u"C:\\Users\\u", u"\\\\.\\pipe\\p"},
        {u"b c.exe", u"C:\\Program Files", u"C:\\Program Files\\b c.exe"},
        {u"...", u"C:\\Users\\u", u"C:\\Users\\u\\..."},
        {u"", u"C:\\Users\\u", u""},
    };
    for (const Case& c : cases) {
        // driveFolder is handed in so that the rows do not depend on the folders the running
        // system keeps for its drives.
        EXPECT_EQ(absoluteName(c.name, c.current, NameStyle::Windows, driveFolder), c.expected)
            << "\"" << narrow(c.name) << "\" from " << narrow(c.current);
    }
    // Without a lookup, another drive's relative name starts at its root.
    EXPECT_EQ(absoluteName(u"D:a", u"C:\\Users\\u", NameStyle::Windows), u"D:\\a");
}

// The platform's own, from the real current folder: "." is that folder,
// and a name below it goes under it with the platform's separator.
TEST(AbsoluteName, FromTheCurrentFolder) {
    // An unreadable folder becomes empty text and ends the test at the next line, since the later
    // checks all compare with it.
    const std::u16string current = morvel::platform::currentFolder().value_or(u"");
    ASSERT_FALSE(current.empty()) << "the test's current folder cannot be read";
    EXPECT_EQ(morvel::platform::absoluteFromCurrentFolder(u"."), current);
    // Shows that the text names something the system can find, beyond the two functions agreeing
    // with each other.
    EXPECT_TRUE(morvel::platform::fileIdentity(current).has_value()) << narrow(current);
    const std::u16string below = morvel::platform::absoluteFromCurrentFolder(u"x/../y").value_or(u"");
    // Must be longer than current before the prefix is compared, as y is added below it. ASSERT
    // stops here if no name came back, since value_or then leaves below empty.
    ASSERT_GT(below.size(), current.size()) << narrow(below);
    EXPECT_EQ(below.substr(0, current.size()), current) << narrow(below);
    EXPECT_TRUE(below.ends_with(u"y")) << narrow(below);
    // The x and the ".." after it have to cancel out, leaving y directly under the current folder.
    EXPECT_EQ(below.find(u".."), std::u16string::npos) << narrow(below);
}

}  // namespace
