// The program's start as WinMain makes it, with files and folders on its
// command line, as the shell's "Open with" passes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/program_start.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

class ProgramStartTest : public WindowTest {};

// Files as they are, folders walked as dropped, relative names made full
// from the current folder, names that are not there left out; in the
// command line's order.
TEST_F(ProgramStartTest, CommandLineFilesReachTheList) {
    folder.file("a.bin");
    folder.file("b c.bin");
    folder.folder("dir");
    folder.file("dir\\d.bin");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    SetCurrentDirectoryW(win32::wide(u16(folder.root())));
    const std::u16string commandLine = u"\"C:\\Program Files\\Morvel\\Morvel.exe\" \"" + u16(folder / "b c.bin") +
                                       u"\" a.bin " + u16(folder / "dir") + u" \"" + u16(folder / "gone") + u"\"";
    std::vector<std::u16string> rows;
    bool shown = false;
    const int result = win32::runProgram(commandLine, SW_HIDE, [&](win32::MainWindow& w) {
        const controls::ListBox& list = w.controls().lstFiles;
        for (std::int32_t i = 0; i < list.listCount(); ++i) rows.push_back(list.list(i));
        shown = true;
        // Ends the message loop, as closing the window would without the
        // program's end.
        DestroyWindow(w.window());
    });
    SetCurrentDirectoryW(before);
    EXPECT_TRUE(shown) << "the start never reached its message loop";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(rows, (std::vector<std::u16string>{u16(folder / "b c.bin"), u16(folder / "a.bin"),
                                                 u16(folder / "dir\\d.bin")}));
}

// Without names after the program's own, the list starts empty.
TEST_F(ProgramStartTest, NoNamesLeaveTheListEmpty) {
    std::int32_t count = -1;
    win32::runProgram(u"Morvel.exe", SW_HIDE, [&](win32::MainWindow& w) {
        count = w.controls().lstFiles.listCount();
        DestroyWindow(w.window());
    });
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace morvel::testing
