// Settings restored at start and saved at close through the real window and
// the system's profile functions.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/computer_name.h"
#include "settings/modINIHandling.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

using modINIHandling::ReadINI;

// Tests here change controls, close() the window, then read the saved settings or open a second
// window on the same scratch folder, so what that window shows has passed through the settings
// file. The computer name is pinned because part of the portable settings sits in a section named
// after it, "Portable ALPHA".
class SettingsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::setComputerNameForTesting("ALPHA");
    }
    void TearDown() override {
        platform::setComputerNameForTesting(std::nullopt);
        WindowTest::TearDown();
    }
    // SendMessageW returns only after WM_CLOSE has been handled, so the count of program ends can
    // be compared at once. The window object is destroyed here, which leaves references obtained
    // from loadedWindow() dangling; reopening tests keep theirs in an inner block for that reason.
    void close() {
        const int before = doubles.programEnds;
        SendMessageW(window->window(), WM_CLOSE, 0, 0);
        EXPECT_EQ(doubles.programEnds, before + 1);
        window.reset();
    }
};

TEST_F(SettingsTest, FirstStartShowsTheDefaultsAndSavesThem) {
    const frmUPXGUI::Controls& c = loadedWindow().controls();
    EXPECT_EQ(c.txtUPXSource.text(), u16(folder.root()) + u"\\upx.exe");
    EXPECT_EQ(c.chkPortable.value(), 0);
    EXPECT_EQ(c.chkSubfolders.value(), 0);
    EXPECT_EQ(c.chkBackups.value(), 0);
    EXPECT_TRUE(c.optCompress.value());
    EXPECT_EQ(c.cboCompression.text(), u"1");
    EXPECT_EQ(c.cboSilence.text(), u"None (display all output)");
    // Loading alone must not write the file; it is the close below that saves.
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
    close();
    EXPECT_EQ(ReadINI(u"General", u"Path", u"?"), u16(folder.root()) + u"\\upx.exe");
    EXPECT_EQ(ReadINI(u"General", u"Compression", u"?"), u"True");
    // The level is stored as the list index, not as its text: the entry shown as "1" is saved as
    // 0.
    EXPECT_EQ(ReadINI(u"General", u"CompressionLevel", u"?"), u"0");
}

TEST_F(SettingsTest, EveryControlSurvivesAClose) {
    {
        const frmUPXGUI::Controls& c = loadedWindow().controls();
        // The values set here differ from those of a first start, such as unticked boxes and level
        // index 0, so a second window that ignored the file would be noticed.
        c.txtUPXSource.setText(u"D:\\Packer\\upx.exe");
        c.chkSubfolders.setValue(1);
        c.chkBackups.setValue(1);
        c.optTest.setValue(true);
        c.cboCompression.setListIndex(10);
        c.cboSilence.setListIndex(2);
        close();
    }
    const frmUPXGUI::Controls& c = loadedWindow().controls();
    EXPECT_EQ(c.txtUPXSource.text(), u"D:\\Packer\\upx.exe");
    EXPECT_EQ(c.chkSubfolders.value(), 1);
    EXPECT_EQ(c.chkBackups.value(), 1);
    EXPECT_TRUE(c.optTest.value());
    EXPECT_EQ(c.cboCompression.listIndex(), 10);
    EXPECT_EQ(c.cboSilence.listIndex(), 2);
}

TEST_F(SettingsTest, TypedComboTextComesBackAsNoEntry) {
    {
        win32::MainWindow& w = loadedWindow();
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(w.widgets().cboCompression, &info);
        // Selecting the whole text of the combo's edit part makes the first typed character
        // replace the old entry instead of adding to it.
        SendMessageW(info.hwndItem, EM_SETSEL, 0, -1);
        for (wchar_t ch : std::wstring(L"fastest please")) SendMessageW(info.hwndItem, WM_CHAR, ch, 0);
        EXPECT_EQ(w.controls().cboCompression.listIndex(), -1);
        close();
    }
    // Only the index is kept, and typed text has none, so the words themselves are lost and the
    // next window shows an empty box.
    EXPECT_EQ(ReadINI(u"General", u"CompressionLevel", u"?"), u"-1");
    const frmUPXGUI::Controls& c = loadedWindow().controls();
    EXPECT_EQ(c.cboCompression.listIndex(), -1);
    EXPECT_EQ(c.cboCompression.text(), u"");
}

TEST_F(SettingsTest, PortablePathFollowsTheProgramsDrive) {
    // The packer is taken to travel with the program: its path is kept
    // without the drive, and the drive the program ran from is kept per
    // computer.
    const std::u16string drive = u16(folder.root()).substr(0, 1);
    {
        const frmUPXGUI::Controls& c = loadedWindow().controls();
        c.chkPortable.setValue(1);
        c.txtUPXSource.setText(drive + u":\\stick\\upx.exe");
        close();
    }
    EXPECT_EQ(ReadINI(u"Portable", u"PortablePath", u"?"), u":\\stick\\upx.exe");
    EXPECT_EQ(ReadINI(u"Portable ALPHA", u"PortableDrive", u"?"), drive);
    // Another drive letter on this computer is what the path comes back with.
    modINIHandling::WriteINI(u"Portable ALPHA", u"PortableDrive", u"E");
    const frmUPXGUI::Controls& c = loadedWindow().controls();
    EXPECT_EQ(c.chkPortable.value(), 1);
    EXPECT_EQ(c.txtUPXSource.text(), u"E:\\stick\\upx.exe");
}

}  // namespace
}  // namespace morvel::testing
