// Portable mode where a path starts with its drive letter.
#include "logic_fixture.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

using modINIHandling::ReadINI;

class SettingsWindowsTest : public LogicTest {};

TEST_F(SettingsWindowsTest, PortablePathFollowsTheProgramsDrive) {
    // The packer is taken to travel with the program: its path is kept
    // without the drive, and the drive the program ran from is kept per
    // computer.
    const std::u16string drive = u16(folder.root()).substr(0, 1);
    start();
    w().chkPortable.setValue(1);
    w().txtUPXSource.setText(drive + u":\\stick\\upx.exe");
    close();
    EXPECT_EQ(ReadINI(u"Portable", u"PortablePath", u"?"), u":\\stick\\upx.exe");
    EXPECT_EQ(ReadINI(u"Portable ALPHA", u"PortableDrive", u"?"), drive);
    // Another drive letter on this computer is what the path comes back with.
    modINIHandling::WriteINI(u"Portable ALPHA", u"PortableDrive", u"E");
    start();
    EXPECT_EQ(w().chkPortable.value(), 1);
    EXPECT_EQ(w().txtUPXSource.text(), u"E:\\stick\\upx.exe");
}

}  // namespace
}  // namespace morvel::testing
