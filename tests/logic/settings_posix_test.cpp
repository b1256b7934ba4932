// Portable mode and the program folder where the "drive" of a path is its
// first character, "/".
#include "logic_fixture.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

using modINIHandling::ReadINI;
using modINIHandling::WriteINI;

class SettingsPosixTest : public LogicTest {};

TEST_F(SettingsPosixTest, PortableModeKeepsTheDrivePerComputer) {
    // The "drive" is "/" for every absolute path, so the path comes back
    // whole on every computer.
    start();
    w().chkPortable.setValue(1);
    w().txtUPXSource.setText(u"/media/stick/upx");
    close();
    EXPECT_EQ(ReadINI(u"Portable", u"PortablePath", u"?"), u"media/stick/upx");
    EXPECT_EQ(ReadINI(u"Portable ALPHA", u"PortableDrive", u"?"), u"/");
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u"/media/stick/upx");

    // A computer without a section of its own yet gets the default drive.
    platform::setComputerNameForTesting("BETA");
    WriteINI(u"Portable", u"PortablePath", u":\\Tools\\upx.exe");
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u"/:\\Tools\\upx.exe");
    w().txtUPXSource.setText(u"");
    close();
    EXPECT_EQ(ReadINI(u"Portable", u"PortablePath", u"?"), u"");
    EXPECT_EQ(ReadINI(u"Portable BETA", u"PortableDrive", u"?"), u"/");
    EXPECT_EQ(ReadINI(u"Portable ALPHA", u"PortableDrive", u"?"), u"/");

    // Each computer's drive is its own.
    WriteINI(u"Portable BETA", u"PortableDrive", u"E");
    WriteINI(u"Portable", u"PortablePath", u":\\upx\\upx.exe");
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u"E:\\upx\\upx.exe");
}

TEST_F(SettingsPosixTest, ProgramFolderAtTheRoot) {
    platform::setProgramFolderForTesting(u"/");
    EXPECT_EQ(modINIHandling::SettingsPath(), u"//Settings.ini");
    start();
    EXPECT_EQ(w().txtUPXSource.text(), u"//upx");
}

}  // namespace
}  // namespace morvel::testing
