// Portable mode where a path starts with its drive letter.
#include <filesystem>

#include "logic_fixture.h"
#include "platform/portable_path.h"
#include "settings/modINIHandling.h"

namespace morvel::testing {
namespace {

using modINIHandling::ReadINI;

class SettingsWindowsTest : public LogicTest {};

// A folder of the test's own on another drive than the temporary folder's
// (under Wine, Z: holds the whole POSIX tree and so its /tmp), for a
// program whose drive is not the one the temporary folder has; empty when
// the computer has no such drive.
class FolderOnAnotherDrive {
public:
    explicit FolderOnAnotherDrive(char16_t tempDrive) {
        const DWORD drives = GetLogicalDrives();
        for (char letter = 'A'; letter <= 'Z' && root_.empty(); ++letter) {
            if (!(drives & (1u << (letter - 'A'))) || letter == tempDrive) continue;
            const std::string base = std::string(1, letter) + ":\\tmp";
            if (GetDriveTypeA((base.substr(0, 2) + "\\").c_str()) != DRIVE_FIXED) continue;
            const std::string candidate =
                base + "\\morvel-drive-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
            if (CreateDirectoryA(candidate.c_str(), nullptr)) root_ = candidate;
        }
    }
    ~FolderOnAnotherDrive() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The stick was E: at the last close on ALPHA; the program now runs from
// another drive. A computer without a section of its own takes the
// program's drive, and finds the packer beside it; one with a section
// takes the drive stored there. The close stores this computer's drive and
// leaves the other computers' sections as they were.
TEST_F(SettingsWindowsTest, ComputerWithoutADriveTakesTheProgramsDrive) {
    const FolderOnAnotherDrive stick(u16(folder.root())[0]);
    if (stick.root().empty()) GTEST_SKIP() << "no second fixed drive with a \\tmp folder";
    const std::string program = stick.root() + "\\Morvel";
    ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr));
    writeFile(program + "\\upx.exe", "MZ");
    const std::string rest = program.substr(1) + "\\upx.exe";
    const std::string before = "[General]\r\nPath=E" + rest + "\r\nSubfolders=0\r\nPortable=1\r\nBackups=0\r\n"
                               "CompressionLevel=0\r\nCompression=True\r\nOperation=Compress\r\nSilenceLevel=0\r\n"
                               "[Portable]\r\nPortablePath=" + rest + "\r\n[Portable ALPHA]\r\nPortableDrive=E\r\n";
    writeFile(program + "\\Settings.ini", before);
    platform::setProgramFolderForTesting(u16(program));
    const std::u16string drive = u16(program.substr(0, 1));

    struct Case {
        const char* computer;
        std::u16string packer;
        bool found;  // no drive E: here
    };
    const Case cases[] = {
        {"BETA", drive + u16(rest), true},
        {"ALPHA", u"E" + u16(rest), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.computer);
        platform::setComputerNameForTesting(c.computer);
        start();
        EXPECT_EQ(w().txtUPXSource.text(), c.packer);
        const std::vector<LogLine> lines = log();
        EXPECT_EQ(std::ranges::count(lines, clrRed, &LogLine::colour), c.found ? 0 : 1);
        EXPECT_EQ(readFile(program + "\\Settings.ini"), before) << "a start writes nothing";
    }

    platform::setComputerNameForTesting("BETA");
    start();
    close();
    EXPECT_EQ(readFile(program + "\\Settings.ini"),
              "[General]\r\nPath=" + narrow(drive) + rest + "\r\nSubfolders=0\r\nPortable=1\r\nBackups=0\r\n"
              "CompressionLevel=0\r\nCompression=True\r\nOperation=Compress\r\nSilenceLevel=0\r\n"
              "ExtraOptions=\r\nPackers=1\r\n[Portable]\r\nPortablePath=" + rest + "\r\n[Portable ALPHA]\r\nPortableDrive=E\r\n"
              "[Portable BETA]\r\nPortableDrive=" + narrow(drive) + "\r\n");
}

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
