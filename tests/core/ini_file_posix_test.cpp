// The settings file where it relies on POSIX: a read-only folder, and a
// link to the program.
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
#include "ini_file_fixture.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;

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
