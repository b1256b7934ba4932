// The program's start as WinMain makes it, with files and folders on its
// command line, as the shell's "Open with" passes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/win32/program_start.h"
#include "child_wait_windows.h"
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

// The program started as a process of its own, as the shell starts it from
// a command prompt: names relative to the folder it starts in, with "." and
// ".." parts, are listed absolute without them, as a file manager shows
// them; a name that names nothing is named in the log.
TEST_F(ProgramStartTest, StartedProgramListsAbsoluteNames) {
    folder.file("a.bin");
    folder.file("b c.bin");
    folder.folder("dir");
    folder.file("dir\\d.bin");
    folder.folder("program");
    // A program folder of its own, for the settings file beside the program.
    const std::u16string program = u16(folder / "program\\Morvel.exe");
    ASSERT_TRUE(CopyFileW(win32::wide(u16(WIN32_START_CHILD)), win32::wide(program), FALSE))
        << "cannot copy the program: error " << GetLastError();
    const std::u16string root = u16(folder.root());

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0)) << "CreatePipe: error " << GetLastError();
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    std::u16string commandLine = u"\"" + program + u"\" ..\\a.bin .\\d.bin \"" + root +
                                 u"\\dir\\.\\..\\b c.bin\" ../gone/../missing ..\\dir\\..\\dir";
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, const_cast<wchar_t*>(win32::wide(commandLine)), nullptr, nullptr,
                                        TRUE, 0, nullptr, win32::wide(u16(folder / "dir")), &start, &child);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        FAIL() << "cannot start the program: error " << GetLastError();
    }
    std::string output;
    readPipeWithin(readEnd, output, "the started program's output");
    waitForProcess(child.hProcess, "the started program");
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(readEnd);

    std::vector<std::u16string> rows, log;
    for (std::size_t at = 0; at < output.size();) {
        std::size_t end = output.find_first_of("\r\n", at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        at = output.find_first_not_of("\r\n", end);
        if (at == std::string::npos) at = output.size();
        if (line.rfind("log: ", 0) == 0) log.push_back(u16(line.substr(5)));
        else rows.push_back(u16(line));
    }
    EXPECT_EQ(rows, (std::vector<std::u16string>{root + u"\\a.bin", root + u"\\dir\\d.bin", root + u"\\b c.bin",
                                                 root + u"\\dir\\d.bin"}))
        << output;
    EXPECT_NE(std::find(log.begin(), log.end(), u"Not added, no file or folder has this name: " + root + u"\\missing"),
              log.end())
        << output;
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
