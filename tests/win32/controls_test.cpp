// The control adapters on the real Win32 controls, and the window's events:
// clicks, typing, the browse button, the close.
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

HWND comboField(HWND combo) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(combo, &info);
    return info.hwndItem;
}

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

TEST_F(ControlsTest, InvalidValuesAreRefusedWithTheControlsName) {
    win32::MainWindow& w = makeWindow();
    const frmUPXGUI::Controls& c = w.controls();
    c.lstFiles.addItems({u"a"});
    struct RefusalCase {
        const char16_t* source;
        std::function<void()> set;
    };
    const RefusalCase cases[] = {
        {u"chkPortable", [&] { c.chkPortable.setValue(3); }},
        {u"chkSubfolders", [&] { c.chkSubfolders.setValue(-1); }},
        {u"cboCompression", [&] { c.cboCompression.setListIndex(11); }},
        {u"cboSilence", [&] { c.cboSilence.setListIndex(-2); }},
        {u"lstFiles", [&] { c.lstFiles.setListIndex(1); }},
    };
    for (const RefusalCase& r : cases) {
        SCOPED_TRACE(ascii(r.source));
        try {
            r.set();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), controls::kInvalidPropertyValue);
            EXPECT_EQ(e.source(), r.source);
            EXPECT_EQ(e.description(), u"Invalid property value");
        }
    }
    EXPECT_EQ(c.chkPortable.value(), 0);
    EXPECT_EQ(c.cboCompression.listIndex(), -1);
    EXPECT_EQ(c.lstFiles.listIndex(), -1);
}

TEST_F(ControlsTest, OneOptionOfTheGroup) {
    win32::MainWindow& w = makeWindow();
    const frmUPXGUI::Controls& c = w.controls();
    const std::vector<const controls::OptionButton*> all = {&c.optCompress, &c.optTest, &c.optDecompress, &c.optList};
    const std::vector<HWND> buttons = {w.widgets().optCompress, w.widgets().optTest, w.widgets().optDecompress,
                                       w.widgets().optList};
    for (std::size_t pick = 0; pick < all.size(); ++pick) {
        SCOPED_TRACE(pick);
        const_cast<controls::OptionButton*>(all[pick])->setValue(true);
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->value(), i == pick);
        // The user's click does the same.
        const std::size_t other = (pick + 1) % all.size();
        click(buttons[other]);
        for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->value(), i == other);
    }
    c.optTest.setValue(false);
    c.optCompress.setValue(false);
    EXPECT_FALSE(c.optCompress.value());
}

TEST_F(ControlsTest, ComboIndexAndTypedText) {
    win32::MainWindow& w = makeWindow();
    const frmUPXGUI::Controls& c = w.controls();
    c.cboCompression.setListIndex(9);
    EXPECT_EQ(c.cboCompression.listIndex(), 9);
    EXPECT_EQ(c.cboCompression.text(), u"Best");
    // Typing into the field leaves no entry selected, the text typed kept.
    HWND field = comboField(w.widgets().cboCompression);
    ASSERT_NE(field, nullptr);
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (wchar_t ch : std::wstring(L"fast")) SendMessageW(field, WM_CHAR, ch, 0);
    EXPECT_EQ(c.cboCompression.listIndex(), -1);
    EXPECT_EQ(c.cboCompression.text(), u"fast");
    // Typing the text of an entry picks no entry either.
    c.cboSilence.setListIndex(1);
    HWND silence = comboField(w.widgets().cboSilence);
    SendMessageW(silence, EM_SETSEL, 0, -1);
    for (wchar_t ch : std::wstring(L"1")) SendMessageW(silence, WM_CHAR, ch, 0);
    EXPECT_EQ(c.cboSilence.listIndex(), -1);
    c.cboSilence.setListIndex(-1);
    EXPECT_EQ(c.cboSilence.text(), u"");
}

TEST_F(ControlsTest, ListKeepsRowsInOrderWithOneSelected) {
    win32::MainWindow& w = makeWindow();
    controls::ListBox& list = w.controls().lstFiles;
    const std::vector<std::u16string> rows = {u"C:\\z.exe", u"C:\\a.exe", u"D:\\\u00e9t\u00e9\\m.dll", u"C:\\a.exe"};
    list.addItems(rows);
    list.addItems({});
    list.addItems({u"E:\\last"});
    ASSERT_EQ(list.listCount(), 5);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(list.list(static_cast<std::int32_t>(i)), rows[i]);
    EXPECT_EQ(list.list(4), u"E:\\last");
    EXPECT_EQ(list.listIndex(), -1);
    list.setListIndex(3);
    EXPECT_EQ(list.listIndex(), 3);
    list.setListIndex(-1);
    EXPECT_EQ(list.listIndex(), -1);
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

TEST_F(ControlsTest, BrowseButtonSetsThePathUnlessCancelled) {
    struct BrowseCase {
        const char16_t* answer;
        const char16_t* after;
    };
    const BrowseCase cases[] = {
        {u"", u"C:\\old\\upx.exe"},
        {u"D:\\new\\upx.exe", u"D:\\new\\upx.exe"},
        {u"", u"D:\\new\\upx.exe"},
        {u"E:\\not there\\packer.com", u"E:\\not there\\packer.com"},
    };
    win32::MainWindow& w = makeWindow();
    w.controls().txtUPXSource.setText(u"C:\\old\\upx.exe");
    for (const BrowseCase& c : cases) {
        SCOPED_TRACE(ascii(c.answer));
        doubles.openAnswer = c.answer;
        click(w.widgets().cmdUPXSourceBrowse);
        EXPECT_EQ(w.controls().txtUPXSource.text(), c.after);
    }
    ASSERT_EQ(doubles.openFilters.size(), std::size(cases));
    EXPECT_EQ(doubles.openFilters[0], u"All UPX Executables|upx.exe");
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

TEST_F(ControlsTest, CloseSavesAndEndsTheProgram) {
    win32::MainWindow& w = loadedWindow();
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.ini"));
    SendMessageW(w.window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(doubles.programEnds, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "Settings.ini"));
}

}  // namespace
}  // namespace morvel::testing
