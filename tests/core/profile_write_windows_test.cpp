// Profile writes where Windows has its own rules: the read-only attribute.
#include "platform/profile_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "scratch_folder.h"

namespace morvel::platform {
namespace {

// A missing file gives an empty string here, which still differs from the text the test expects.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Reading stays allowed under this attribute, so the old bytes can be compared after the refused
// write.
TEST(ProfileWrite, ReadOnlyFileIsLeftAlone) {
    const testing::ScratchFolder folder;
    const std::string path = folder / "Settings.ini";
    folder.file("Settings.ini", "[A]\r\nk=1\r\n");
    // This sets the whole attribute set, not one bit of it. It must come after the file is filled,
    // and a failure here would leave an ordinary file that the write may change.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(writeProfileString("A", "k", "2", path));
    EXPECT_EQ(bytesOf(path), "[A]\r\nk=1\r\n");
    EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"Settings.ini"});
}

// namesIn lists folders too, so the single name left is the folder's own and no new file stands
// beside it.
TEST(ProfileWrite, FolderInPlaceOfFileIsLeftAlone) {
    const testing::ScratchFolder folder;
    folder.folder("Settings.ini");
    EXPECT_FALSE(writeProfileString("A", "k", "2", folder / "Settings.ini"));
    EXPECT_EQ(namesIn(folder.root()), std::set<std::string>{"Settings.ini"});
}

}  // namespace
}  // namespace morvel::platform
