#include "settings/modINIHandling.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "child_process_run.h"
#include "platform/codepage.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;
using platform::toAnsi;

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The settings file in a folder of the test's own, as if the program lay
// there.
class IniFile : public ::testing::Test {
protected:
    IniFile() { platform::setProgramFolderForTesting(fromAnsi(folder.root())); }
    ~IniFile() override { platform::setProgramFolderForTesting(std::nullopt); }

    std::string settingsFile() const { return folder / "Settings.ini"; }

    testing::ScratchFolder folder;
};

TEST_F(IniFile, SettingsPathIsTheProgramFolderAndName) {
    EXPECT_EQ(SettingsPath(), fromAnsi(folder.root()) + u"/Settings.ini");
}

TEST_F(IniFile, SettingsPathAtTheRootKeepsTheDoubledSeparator) {
    platform::setProgramFolderForTesting(u"/");
    EXPECT_EQ(SettingsPath(), u"//Settings.ini");
}

TEST_F(IniFile, FirstStartReadsDefaultsAndFirstWriteMakesTheFile) {
    EXPECT_EQ(ReadINI(u"General", u"Path", u"/opt/morvel/upx"), u"/opt/morvel/upx");
    EXPECT_EQ(ReadINI(u"General", u"Portable", u"0"), u"0");
    ASSERT_TRUE(WriteINI(u"General", u"Portable", u"1"));
    EXPECT_EQ(bytesOf(settingsFile()), "[General]\r\nPortable=1\r\n");
    EXPECT_EQ(ReadINI(u"general", u"portable", u"0"), u"1");
    EXPECT_EQ(ReadINI(u"General", u"Path", u"/opt/morvel/upx"), u"/opt/morvel/upx");
}

TEST_F(IniFile, ValuesComeBackAsWritten) {
    struct Case {
        const char* name;
        std::u16string value;
    } const cases[] = {
        {"plain path", u"/opt/upx/upx"},
        {"empty, not the default", u""},
        {"300 characters, not cut", std::u16string(300, u'x')},
        {"4000 characters, not cut", std::u16string(4000, u'y')},
        {"letters beyond ASCII", u"/home/J\u00FCrgen/\u20AC/upx"},
        {"a byte that is not UTF-8", u"/mnt/caf\xDCE9/upx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteINI(u"General", u"Path", c.value));
        EXPECT_EQ(ReadINI(u"General", u"Path", u"default"), c.value);
    }
    EXPECT_NE(bytesOf(settingsFile()).find("Path=/mnt/caf\xE9/upx\r\n"), std::string::npos);
}

TEST_F(IniFile, ReadOnlyFolderWritesNothing) {
    ASSERT_TRUE(WriteINI(u"General", u"Path", u"/old/upx"));
    const std::string before = bytesOf(settingsFile());
    ASSERT_EQ(::chmod(folder.root().c_str(), 0555), 0);
    // Root writes into read-only folders, so the write runs as an ordinary
    // user then.
    EXPECT_FALSE(testing::runInChildProcess([] { return WriteINI(u"General", u"Path", u"/new/upx"); }, true));
    EXPECT_EQ(bytesOf(settingsFile()), before);
    EXPECT_EQ(ReadINI(u"General", u"Path", u""), u"/old/upx");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.root())) ++entries;
    EXPECT_EQ(entries, 1);
}

// A link to the program (on PATH, say) must not move its settings.
TEST(IniFileRealFolder, SettingsPathFollowsTheProgramFileNotALinkToIt) {
    const testing::ScratchFolder folder;
    folder.link("morvel-link", SETTINGS_PATH_CHILD);
    char real[PATH_MAX];
    ASSERT_NE(::realpath(SETTINGS_PATH_CHILD, real), nullptr);
    const std::string expected = std::filesystem::path(real).parent_path().string() + "/Settings.ini";

    FILE* out = ::popen(("'" + (folder / "morvel-link") + "'").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string printed;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) printed.append(buffer, n);
    ASSERT_EQ(::pclose(out), 0);
    EXPECT_EQ(printed, expected);
}

}  // namespace
}  // namespace morvel::modINIHandling
