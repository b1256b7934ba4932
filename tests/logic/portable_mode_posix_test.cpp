// Portable mode without drive letters, through the window's start and
// close: a packer in the program's folder or below it is found again after
// the folder has moved, on every computer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fake_controls.h"
#include "ini_file_fixture.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "platform/program_folder.h"
#include "settings/modINIHandling.h"

namespace morvel::platform {
namespace {

class PortableMode : public modINIHandling::IniFile {
protected:
    ~PortableMode() override { setComputerNameForTesting(std::nullopt); }

    // A close on computer, with the program in programFolder.
    void closeWith(const std::string& programFolder, const char* computer, const std::u16string& packer) {
        setProgramFolderForTesting(fromAnsi(programFolder));
        setComputerNameForTesting(computer);
        testing::FakeWindow w;
        w.frm.Form_Load();
        w.chkPortable.setValue(1);
        w.txtUPXSource.setText(packer);
        w.frm.Form_Unload();
        ASSERT_TRUE(w.messageBox.shown.empty());
    }

    std::u16string packerAtStart(const std::string& programFolder, const char* computer) {
        setProgramFolderForTesting(fromAnsi(programFolder));
        setComputerNameForTesting(computer);
        testing::FakeWindow w;
        w.frm.Form_Load();
        EXPECT_EQ(w.chkPortable.state, 1);
        return w.txtUPXSource.value;
    }
};

TEST_F(PortableMode, PackerBesideTheProgramFollowsTheMovedFolder) {
    folder.folder("stick");
    folder.folder("stick/morvel");
    folder.folder("elsewhere");
    const std::string before = folder / "stick/morvel";
    const std::string after = folder / "elsewhere/morvel";
    closeWith(before, "alpha", fromAnsi(before + "/tools/upx"));
    EXPECT_EQ(modINIHandling::ReadINI(u"Portable", u"PortablePath", u"?"), u"./tools/upx");

    std::filesystem::rename(before, after);
    // On the computer that saved, and on one that has never saved.
    EXPECT_EQ(toAnsi(packerAtStart(after, "alpha")), after + "/tools/upx");
    EXPECT_EQ(toAnsi(packerAtStart(after, "beta")), after + "/tools/upx");

    // A close on the second computer, then a start back on the first.
    closeWith(after, "beta", fromAnsi(after + "/tools/upx2"));
    EXPECT_EQ(toAnsi(packerAtStart(after, "alpha")), after + "/tools/upx2");
}

TEST_F(PortableMode, PackerElsewhereIsStoredAsBefore) {
    folder.folder("morvel");
    const std::string program = folder / "morvel";
    closeWith(program, "alpha", u"/opt/upx/upx");
    EXPECT_EQ(modINIHandling::ReadINI(u"Portable", u"PortablePath", u"?"), u"opt/upx/upx");
    EXPECT_EQ(modINIHandling::ReadINI(u"Portable alpha", u"PortableDrive", u"?"), u"/");
    EXPECT_EQ(packerAtStart(program, "alpha"), u"/opt/upx/upx");
    EXPECT_EQ(packerAtStart(program, "beta"), u"/opt/upx/upx");
}

// Without any path stored, the packer is looked for beside the program,
// wherever that is now.
TEST_F(PortableMode, DefaultIsBesideTheProgram) {
    folder.folder("morvel");
    const std::string program = folder / "morvel";
    folder.file("morvel/Settings.ini", "[General]\r\nPortable=1\r\n");
    EXPECT_EQ(toAnsi(packerAtStart(program, "alpha")), program + "/upx");
}

}  // namespace
}  // namespace morvel::platform
