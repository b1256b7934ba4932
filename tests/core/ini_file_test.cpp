/*
 * Checks the path of the settings file and that a value written to it under a section and key
 * reads back unchanged. The path tests compare SettingsPath with the program folder, which one of
 * them moves to the root. The others send values through WriteINI and ReadINI and also look at the
 * file's raw bytes, because a round trip alone would not show its line ends or encoding.
 */
#include "settings/modINIHandling.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage.h"
#include "platform/program_folder.h"
#include "ini_file_fixture.h"
#include "scratch_folder.h"

namespace morvel::modINIHandling {
namespace {

using platform::fromAnsi;
using platform::toAnsi;

#ifdef _WIN32
constexpr char16_t kSeparator[] = u"\\";
constexpr char16_t kRoot[] = u"C:\\";
#else
constexpr char16_t kSeparator[] = u"/";
constexpr char16_t kRoot[] = u"/";
#endif

TEST_F(IniFile, SettingsPathIsTheProgramFolderAndName) {
    EXPECT_EQ(SettingsPath(), fromAnsi(folder.root()) + kSeparator + u"Settings.ini");
}

// The root already ends in a separator and one more is still added, so the results are
// C:\\Settings.ini and //Settings.ini.
TEST_F(IniFile, SettingsPathAtTheRootKeepsTheDoubledSeparator) {
    platform::setProgramFolderForTesting(kRoot);
    EXPECT_EQ(SettingsPath(), kRoot + std::u16string(kSeparator) + u"Settings.ini");
}

TEST_F(IniFile, FirstStartReadsDefaultsAndFirstWriteMakesTheFile) {
    EXPECT_EQ(ReadINI(u"General", u"Path", u"/opt/morvel/upx"), u"/opt/morvel/upx");
    EXPECT_EQ(ReadINI(u"General", u"Portable", u"0"), u"0");
    ASSERT_TRUE(WriteINI(u"General", u"Portable", u"1"));
    EXPECT_EQ(bytesOf(settingsFile()), "[General]\r\nPortable=1\r\n");
    // Section and key are found whatever their case.
    EXPECT_EQ(ReadINI(u"general", u"portable", u"0"), u"1");
    // The file exists now but has no Path, so the caller's default still comes back.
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
#ifdef _WIN32
        // Byte E9 in the ANSI code page 1252 that the tests run under.
        {"a letter of the code page", u"/mnt/caf\u00E9/upx"},
#else
        {"a byte that is not UTF-8", u"/mnt/caf\xDCE9/upx"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteINI(u"General", u"Path", c.value));
        // No case has the value "default", so a lost or empty value cannot pass for a stored one.
        EXPECT_EQ(ReadINI(u"General", u"Path", u"default"), c.value);
    }
    // Each case overwrites the same key, so the file holds the last one, which must stay last in
    // the table. Both platforms store its final letter as the single byte E9.
    EXPECT_NE(bytesOf(settingsFile()).find("Path=/mnt/caf\xE9/upx\r\n"), std::string::npos);
}

}  // namespace
}  // namespace morvel::modINIHandling
