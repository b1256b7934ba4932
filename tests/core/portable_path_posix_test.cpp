// Portable mode without drive letters: a packer in the program's folder or
// below it is found again after the folder has moved, on every computer.
#include "platform/portable_path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fake_controls.h"
#include "ini_file_fixture.h"
#include "platform/codepage.h"
#include "platform/computer_name.h"
#include "settings/modINIHandling.h"

namespace morvel::platform {
namespace {

TEST(PortablePath, RestAndPathBack) {
    struct Case {
        const char* path;
        const char* folder;
        const char* rest;
        const char* movedTo;  // the program folder at the next start
        const char* back;
    };
    const Case cases[] = {
        {"/media/stick/morvel/upx", "/media/stick/morvel", "./upx", "/mnt/usb/morvel", "/mnt/usb/morvel/upx"},
        {"/media/stick/morvel/bin/x/upx", "/media/stick/morvel", "./bin/x/upx", "/b", "/b/bin/x/upx"},
        {"/media/stick/morvel/./upx", "/media/stick/morvel", "././upx", "/b", "/b/./upx"},
        // Outside the folder: as on Windows, the path without its first
        // character, which the drive "/" completes.
        {"/opt/upx/upx", "/media/stick/morvel", "opt/upx/upx", "/b", "/opt/upx/upx"},
        {"/media/stick/morvel2/upx", "/media/stick/morvel", "media/stick/morvel2/upx", "/b",
         "/media/stick/morvel2/upx"},
        {"/media/stick/morvel/../upx", "/media/stick/morvel", "media/stick/morvel/../upx", "/b",
         "/media/stick/morvel/../upx"},
        {"/media/stick/morvel/", "/media/stick/morvel", "media/stick/morvel/", "/b", "/media/stick/morvel/"},
        {"/media/stick/morvel", "/media/stick/morvel", "media/stick/morvel", "/b", "/media/stick/morvel"},
        {"/./opt/upx", "/media/stick/morvel", "opt/upx", "/b", "/opt/upx"},
        {"", "/media/stick/morvel", "", "/b", "/"},
        {"upx", "/media/stick/morvel", "px", "/b", "/px"},
        // The program at the root: every absolute path lies below it.
        {"/opt/upx", "/", "./opt/upx", "/", "/opt/upx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::u16string rest = portableRest(fromAnsi(c.path), fromAnsi(c.folder));
        EXPECT_EQ(toAnsi(rest), c.rest);
        EXPECT_EQ(toAnsi(portablePath(u"/", rest, fromAnsi(c.movedTo))), c.back);
    }
}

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
