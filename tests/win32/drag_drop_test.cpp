// Files dragged onto the window by another program, as the user drags them
// from a file manager: a drag source of the tests' own, a process apart,
// offers CF_HDROP, starts DoDragDrop from a press over its own window and
// moves the system's pointer with SendInput, letting go over the window.
// Which window is under the pointer and whether it takes the drop is the
// system's own finding, as for any other program's drag. The window is
// shown: a hidden one is under no point of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_wait_windows.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

constexpr DWORD kDragLimitMs = 15000;  // the source's own, for each of its waits

struct SourceRun {
    bool ended = false;
    DWORD exitCode = 0;
    std::string output;
};

// Runs the drag source with its command line, serving this thread's
// window (and the drop calls that come to it) until the source has ended.
SourceRun runDragSource(const std::u16string& arguments) {
    SourceRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe: error " << GetLastError();
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    std::u16string commandLine = u"\"" + u16(DRAG_SOURCE_EXE) + u"\" " + arguments;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(nullptr, const_cast<wchar_t*>(win32::wide(commandLine)), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &start, &child);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        ADD_FAILURE() << "cannot start the drag source: error " << GetLastError();
        return run;
    }
    const ULONGLONG until = GetTickCount64() + kChildDeadlineMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < until ? static_cast<DWORD>(until - now) : 0;
        const DWORD woke = MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, left, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) {
            run.ended = true;
            break;
        }
        if (woke != WAIT_OBJECT_0 + 1) {
            TerminateProcess(child.hProcess, 1);
            WaitForSingleObject(child.hProcess, 5000);
            ADD_FAILURE() << "the drag source did not end within " << kChildDeadlineMs / 1000.0 << " s";
            break;
        }
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    GetExitCodeProcess(child.hProcess, &run.exitCode);
    readPipeWithin(readEnd, run.output, "the drag source's output");
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(readEnd);
    return run;
}

std::u16string decimal(LONG n) {
    const std::string text = std::to_string(n);
    return u16(text);
}

// A screen point as the drag source takes it, "X,Y".
std::u16string point(POINT at) { return decimal(at.x) + u"," + decimal(at.y); }

RECT screenRect(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    return r;
}

class DragDropTest : public WindowTest {};

// Let go over the list, the files are the list's and what the drop left
// out is in the log. Taken over the list and let go over the frame's
// caption above it, the drop is refused there, as everywhere off the list.
TEST_F(DragDropTest, FilesDraggedFromAnotherProgramReachTheList) {
    using Place = POINT (*)(const win32::WindowControls&);
    const Place overTheList = [](const win32::WindowControls& c) {
        const RECT r = screenRect(c.lstFiles);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const Place overTheCaption = [](const win32::WindowControls& c) {
        const RECT frame = screenRect(c.Frame1), list = screenRect(c.lstFiles);
        return POINT{list.left + 20, (frame.top + list.top) / 2};
    };
    struct DropCase {
        const char* where;
        std::vector<Place> way;  // after the press over the source, the last one where it is let go
        bool taken;
    };
    const DropCase cases[] = {
        {"let go over the list", {overTheList}, true},
        {"let go over the frame's caption", {overTheList, overTheCaption}, false},
    };
    folder.folder("tree");
    folder.file("tree\\a.exe");
    folder.file("tree\\a.exe.bak");
    folder.file("single.dll");
    const std::vector<std::u16string> dropped = {u16(folder / "single.dll"), u16(folder / "tree")};
    const std::vector<std::u16string> expected = {u16(folder / "single.dll"), u16(folder / "tree\\a.exe")};

    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.where);
        win32::MainWindow& w = makeWindow();
        SetWindowPos(w.window(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        const RECT frame = screenRect(w.window());
        std::u16string arguments = decimal(kDragLimitMs) + u" " + point({frame.right + 120, frame.top + 120});
        for (Place place : c.way) arguments += u" " + point(place(w.widgets()));
        arguments += u" --";
        for (const std::u16string& name : dropped) arguments += u" \"" + name + u"\"";

        const SourceRun run = runDragSource(arguments);
        ASSERT_TRUE(run.ended);
        // 0: dropped and copied, 1: ended without an effect.
        EXPECT_EQ(run.exitCode, c.taken ? 0u : 1u) << run.output;
        // The way passes over the list, where the window takes the drag.
        EXPECT_NE(run.output.find("effects answered 0x1"), std::string::npos) << run.output;
        std::vector<std::u16string> rows;
        for (std::int32_t i = 0; i < w.controls().lstFiles.listCount(); ++i) rows.push_back(w.controls().lstFiles.list(i));
        EXPECT_EQ(rows, c.taken ? expected : std::vector<std::u16string>{});
        EXPECT_EQ(w.controls().rtbLog.text().find(u"Left out 1 backup copy or packer temporary file") !=
                      std::u16string::npos,
                  c.taken)
            << platform::toAnsi(w.controls().rtbLog.text());
        window.reset();
    }
}

}  // namespace
}  // namespace morvel::testing
