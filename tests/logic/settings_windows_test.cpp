// Portable mode where a path starts with its drive letter.
#include "logic_fixture.h"
#include "platform/portable_path.h"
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

TEST_F(SettingsWindowsTest, PackerOnAnotherDriveKeepsItsDrive) {
    const std::u16string drive = u16(folder.root()).substr(0, 1);
    const std::u16string packer = (drive == u"D" ? u"F" : u"D") + std::u16string(u":\\upx\\upx.exe");
    start();
    w().chkPortable.setValue(1);
    w().txtUPXSource.setText(packer);
    close();
    EXPECT_EQ(ReadINI(u"Portable", u"PortablePath", u"?"), packer);
    start();
    EXPECT_EQ(w().txtUPXSource.text(), packer);
    // Whatever drive the program had on this computer last time.
    modINIHandling::WriteINI(u"Portable ALPHA", u"PortableDrive", u"E");
    start();
    EXPECT_EQ(w().txtUPXSource.text(), packer);
}

TEST(PortablePathWindows, RestAndPathBack) {
    struct Case {
        const char16_t* path;
        const char16_t* programFolder;
        const char16_t* rest;
        const char16_t* driveThen;  // stored for the computer of the next start
        const char16_t* back;
    };
    const Case cases[] = {
        {u"E:\\Tools\\upx.exe", u"E:\\Morvel", u":\\Tools\\upx.exe", u"F", u"F:\\Tools\\upx.exe"},
        {u"e:\\Tools\\upx.exe", u"E:\\", u":\\Tools\\upx.exe", u"F", u"F:\\Tools\\upx.exe"},
        {u"D:\\upx\\upx.exe", u"E:\\Morvel", u"D:\\upx\\upx.exe", u"F", u"D:\\upx\\upx.exe"},
        {u"D:/upx/upx.exe", u"E:\\Morvel", u"D:/upx/upx.exe", u"E", u"D:/upx/upx.exe"},
        {u"\\\\server\\tools\\upx.exe", u"E:\\Morvel", u"\\\\server\\tools\\upx.exe", u"E",
         u"\\\\server\\tools\\upx.exe"},
        {u"\\\\server\\tools\\upx.exe", u"\\\\server\\tools\\Morvel", u"\\\\server\\tools\\upx.exe",
         u"\\", u"\\\\server\\tools\\upx.exe"},
        {u"D:\\upx.exe", u"\\\\server\\tools\\Morvel", u"D:\\upx.exe", u"\\", u"D:\\upx.exe"},
        {u"", u"E:\\Morvel", u"", u"F", u"F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.path) + " with the program in " + narrow(c.programFolder));
        const std::u16string rest = platform::portableRest(c.path, c.programFolder);
        EXPECT_EQ(rest, c.rest) << narrow(rest);
        const std::u16string back = platform::portablePath(c.driveThen, rest, c.programFolder);
        EXPECT_EQ(back, c.back) << narrow(back);
    }
    // Rests as every earlier copy wrote them read as they always did.
    EXPECT_EQ(platform::portablePath(u"F", u":\\Tools\\upx.exe", u"F:\\Morvel"), u"F:\\Tools\\upx.exe");
    EXPECT_EQ(platform::portablePath(u"\\", u"\\server\\upx.exe", u"\\\\server\\Morvel"),
              u"\\\\server\\upx.exe");
}

}  // namespace
}  // namespace morvel::testing
