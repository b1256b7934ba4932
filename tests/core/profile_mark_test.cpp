// A UTF-8 byte-order mark at the start of a profile file (Notepad writes
// one): skipped on reading, kept on writing, the other bytes kept as they
// are, on every platform.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ini_file_fixture.h"
#include "platform/profile_file.h"
#include "scratch_folder.h"

namespace morvel::platform {
namespace {

using modINIHandling::bytesOf;

constexpr char kMark[] = "\xEF\xBB\xBF";

TEST(ProfileMark, SkippedOnReadingKeptOnWriting) {
    struct Case {
        const char* what;
        std::string before;               // after the mark
        std::optional<std::string> path;  // General/Path read from it
        std::string after;                // after the mark, once General/Backups is set to 1
    };
    const Case cases[] = {
        {"the key in the first section", "[General]\r\nBackups=0\r\nPath=/a\xC3\xBC/upx\r\n", "/a\xC3\xBC/upx",
         "[General]\r\nBackups=1\r\nPath=/a\xC3\xBC/upx\r\n"},
        {"a new key in the first section", "[General]\r\nPath=/a\xFF/upx\r\n", "/a\xFF/upx",
         "[General]\r\nPath=/a\xFF/upx\r\nBackups=1\r\n"},
        {"nothing but the mark", "", std::nullopt, "[General]\r\nBackups=1\r\n"},
        {"another section first", "[Other]\r\nk=v\r\n", std::nullopt,
         "[Other]\r\nk=v\r\n[General]\r\nBackups=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::ScratchFolder folder;
        const std::string path = folder / "Settings.ini";
        folder.file("Settings.ini", kMark + c.before);
        EXPECT_EQ(readProfileString("general", "path", path), c.path);
        ASSERT_TRUE(writeProfileString("General", "Backups", "1", path));
        EXPECT_EQ(bytesOf(path), kMark + c.after);
        EXPECT_EQ(readProfileString("General", "Backups", path), "1");
    }
}

// Only a mark at the very start is one; the same bytes elsewhere are part
// of the text, and a file without it gains none.
TEST(ProfileMark, OnlyAtTheStart) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    folder.file("Settings.ini", std::string("[General]\r\nName=") + kMark + "x\r\n");
    EXPECT_EQ(readProfileString("General", "Name", path), std::string(kMark) + "x");
    ASSERT_TRUE(writeProfileString("General", "Backups", "1", path));
    EXPECT_EQ(bytesOf(path), std::string("[General]\r\nName=") + kMark + "x\r\nBackups=1\r\n");

    folder.file("Settings.ini", std::string(" ") + kMark + "[General]\r\nBackups=0\r\n");
    EXPECT_EQ(readProfileString("General", "Backups", path), std::nullopt);
}

}  // namespace
}  // namespace morvel::platform
