// The real Win32 controls as the user works them, and the window's events
// reaching the logic: clicks, typing, the browse button, the close. What the
// adapters promise the logic is the shared contract suite's part.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "window_fixture.h"

namespace morvel::testing {
namespace {

class ControlsTest : public WindowTest {};

void click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

TEST_F(ControlsTest, CheckBoxClicksToggleAndNeverTurnGrey) {
    struct ClickCase {
        std::int16_t before, after;
    };
    const ClickCase cases[] = {{0, 1}, {1, 0}, {2, 1}};
    win32::MainWindow& w = makeWindow();
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.before);
        w.controls().chkBackups.setValue(c.before);
        EXPECT_EQ(w.controls().chkBackups.value(), c.before);
        click(w.widgets().chkBackups);
        EXPECT_EQ(w.controls().chkBackups.value(), c.after);
    }
}

// The user's click selects one option of the group and clears the others.
TEST_F(ControlsTest, ClickSelectsOneOptionOfTheGroup) {
    win32::MainWindow& w = makeWindow();
    const frmUPXGUI::Controls& c = w.controls();
    const std::vector<const controls::OptionButton*> all = {&c.optCompress, &c.optTest, &c.optDecompress, &c.optList};
    const std::vector<HWND> buttons = {w.widgets().optCompress, w.widgets().optTest, w.widgets().optDecompress,
                                       w.widgets().optList};
    for (std::size_t pick : {1u, 3u, 2u, 0u}) {
        SCOPED_TRACE(pick);
        click(buttons[pick]);
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->value(), i == pick);
    }
}

TEST_F(ControlsTest, PackerPathCannotBeTypedInto) {
    win32::MainWindow& w = makeWindow();
    w.controls().txtUPXSource.setText(u"C:\\Tools\\upx.exe");
    SendMessageW(w.widgets().txtUPXSource, WM_CHAR, L'x', 0);
    EXPECT_EQ(w.controls().txtUPXSource.text(), u"C:\\Tools\\upx.exe");
    // Selecting works, for a copy.
    SendMessageW(w.widgets().txtUPXSource, EM_SETSEL, 0, -1);
    DWORD from = 0, to = 0;
    SendMessageW(w.widgets().txtUPXSource, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(to - from, 16u);
}

// The button opens the dialog with the packer filter and its answer
// reaches the logic; what the logic does with it is the logic tests' part.
TEST_F(ControlsTest, BrowseButtonOpensTheDialog) {
    win32::MainWindow& w = makeWindow();
    w.controls().txtUPXSource.setText(u"C:\\old\\upx.exe");
    doubles.openAnswer = u"D:\\new\\upx.exe";
    click(w.widgets().cmdUPXSourceBrowse);
    EXPECT_EQ(w.controls().txtUPXSource.text(), u"D:\\new\\upx.exe");
    doubles.openAnswer = u"";
    click(w.widgets().cmdUPXSourceBrowse);
    EXPECT_EQ(w.controls().txtUPXSource.text(), u"D:\\new\\upx.exe");
    ASSERT_EQ(doubles.openFilters.size(), 2u);
    EXPECT_EQ(doubles.openFilters[0], u"All UPX Executables|upx.exe|All Files|*.*");
}

TEST_F(ControlsTest, MissingPackerShowsTheStopBox) {
    win32::MainWindow& w = makeWindow();
    w.controls().txtUPXSource.setText(u16(folder / "nowhere.exe"));
    click(w.widgets().cmdCompress);
    ASSERT_EQ(doubles.messages.size(), 1u);
    EXPECT_EQ(doubles.messages[0].text, u"Cannot find the uxp.exe - cannot continue with compression.");
    EXPECT_EQ(doubles.messages[0].title, u"Error!");
    EXPECT_EQ(doubles.messages[0].style, controls::kMbCritical);
    EXPECT_EQ(w.controls().rtbLog.textLength(), 0);
}

// Text typed into the silence box reaches the run: text that names an
// entry selects it, any other starts no run and asks for a level from the
// list, in the log.
TEST_F(ControlsTest, TypedSilenceTextAtCompress) {
    struct TypedCase {
        std::u16string typed;
        std::int16_t selected;  // the box's entry afterwards; -1: none
        bool refused;
    };
    const TypedCase cases[] = {
        {u"error (silence errors)", 2, false},
        {u"quiet", -1, true},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(ascii(c.typed));
        win32::MainWindow& w = loadedWindow();
        // Any file will do: the list is empty, so no packer runs.
        folder.file("packer.exe");
        w.controls().txtUPXSource.setText(u16(folder / "packer.exe"));
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(w.widgets().cboSilence, &info));
        SetFocus(info.hwndItem);
        SendMessageW(info.hwndItem, EM_SETSEL, 0, -1);
        for (char16_t k : c.typed) SendMessageW(info.hwndItem, WM_CHAR, k, 0);
        ASSERT_EQ(w.controls().cboSilence.listIndex(), -1);
        ASSERT_EQ(w.controls().cboSilence.text(), c.typed);
        click(w.widgets().cmdCompress);
        EXPECT_EQ(w.controls().cboSilence.listIndex(), c.selected);
        const std::u16string refusal =
            u"The silence level \"" + c.typed + u"\" is not one of the list - choose a level from the list";
        EXPECT_EQ(w.controls().rtbLog.text().find(refusal) != std::u16string::npos, c.refused)
            << ascii(w.controls().rtbLog.text());
        EXPECT_TRUE(doubles.messages.empty());
    }
}

TEST_F(ControlsTest, CloseSavesAndEndsTheProgram) {
    win32::MainWindow& w = loadedWindow();
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
    SendMessageW(w.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(doubles.programEnds, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "Settings.ini"));
}

}  // namespace
}  // namespace morvel::testing
