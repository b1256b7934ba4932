// The real window during a run: the button reads "Stop" and Stop (click or
// Esc) reaches the logic through the run's event pump; the close ends the
// packer with the program, and no process of the run stays.
#include <gtest/gtest.h>

#include "window_fixture.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"

namespace morvel::testing {
namespace {

std::string sample(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * seed + i / 7) & 0xFF);
    return bytes;
}

// The stand-in's path as Windows names it (the build knows it by its POSIX
// name).
std::string packerPath() {
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(FAKEUPX_PATH, MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string(FAKEUPX_PATH);
}

// Processes whose program file is named exe (its name alone).
int processesNamed(const std::wstring& exe) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, exe.c_str()) == 0) ++found;
    }
    CloseHandle(snapshot);
    return found;
}

// Actions run from the window's message pump at their time: WM_TIMER
// reaches the thread's pump like any input.
std::vector<std::function<void()>>* timedActions = nullptr;
void CALLBACK runTimed(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    for (auto& action : *timedActions) {
        if (action) {
            auto run = std::move(action);
            action = nullptr;
            run();
            return;
        }
    }
}

class RunControlTest : public WindowTest {
protected:
    // A copy of the stand-in under a name of this test's own, so that the
    // processes of other tests do not count.
    std::string ownPacker(const std::string& name) {
        const std::string copy = folder / name;
        EXPECT_TRUE(CopyFileA(packerPath().c_str(), copy.c_str(), FALSE));
        return copy;
    }
    void at(UINT ms, std::function<void()> action) {
        actions.push_back(std::move(action));
        SetTimer(nullptr, 0, ms, runTimed);
    }
    void SetUp() override {
        WindowTest::SetUp();
        timedActions = &actions;
    }
    void TearDown() override {
        timedActions = nullptr;
        for (const char* k : {"FAKEUPX_WRITE_PAUSE_MS", "FAKEUPX_WRITE_MB"}) SetEnvironmentVariableA(k, nullptr);
        WindowTest::TearDown();
    }
    // Ends the run should the test's own way not end it.
    void deadline(win32::MainWindow& w, UINT ms) {
        at(ms, [this, &w] {
            overdue = true;
            if (auto console = w.logic().console()) {
                console->Terminate();
                console->Cancel();
            }
        });
    }
    std::vector<std::function<void()>> actions;
    bool overdue = false;
};

TEST_F(RunControlTest, CloseDuringARunEndsThePackerAndLeavesNothing) {
    struct CloseCase {
        const char* packer;
        const char* knob;
        const char* value;
        std::string exe;
    };
    for (const CloseCase& c : {CloseCase{"hangs mid-write", "FAKEUPX_WRITE_PAUSE_MS", "86400000", "upx-hang.exe"},
                               CloseCase{"floods", "FAKEUPX_WRITE_MB", "4096", "upx-flood.exe"}}) {
        SCOPED_TRACE(c.packer);
        const std::string& exe = c.exe;
        const std::string packer = ownPacker(exe);
        doubles = {};
        actions.clear();
        overdue = false;
        win32::MainWindow& w = loadedWindow();
        const frmUPXGUI::Controls& controls = w.controls();
        const std::string original = sample(40000, 5);
        folder.file("app.exe", original);
        controls.txtUPXSource.setText(platform::fromAnsi(packer));
        controls.lstFiles.addItems({platform::fromAnsi(folder / "app.exe")});
        bool duringRun = false, savedBeforeEnd = false;
        doubles.onEnd = [&] {
            duringRun = w.logic().console() != nullptr;
            savedBeforeEnd = GetFileAttributesA((folder / "Settings.ini").c_str()) != INVALID_FILE_ATTRIBUTES;
        };
        SetEnvironmentVariableA(c.knob, c.value);
        at(300, [&] { PostMessageW(w.window(), WM_CLOSE, 0, 0); });
        deadline(w, 20000);
        SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
        SetEnvironmentVariableA(c.knob, nullptr);
        EXPECT_FALSE(overdue) << "the close did not end the run";
        EXPECT_EQ(doubles.programEnds, 1);
        EXPECT_TRUE(duringRun);
        EXPECT_TRUE(savedBeforeEnd);
        EXPECT_EQ(processesNamed(std::wstring(exe.begin(), exe.end())), 0) << "the packer outlived the close";
        window.reset();
    }
}

// The first Stop by a click, the second by Esc: the packer that hangs is
// ended and the button reads "Compress" again.
TEST_F(RunControlTest, StopByClickAndEscape) {
    const std::string packer = ownPacker("upx-stop.exe");
    win32::MainWindow& w = loadedWindow();
    const frmUPXGUI::Controls& controls = w.controls();
    folder.file("a.exe", sample(40000, 3));
    folder.file("b.exe", sample(40000, 7));
    controls.txtUPXSource.setText(platform::fromAnsi(packer));
    controls.lstFiles.addItems({platform::fromAnsi(folder / "a.exe"), platform::fromAnsi(folder / "b.exe")});
    std::vector<std::u16string> captions;
    const auto caption = [&] { captions.push_back(controls.cmdCompress.caption()); };
    // A click within the double-click time after the start would be the
    // second click of a double click.
    const UINT stop = GetDoubleClickTime() + 300;
    at(stop, [&] {
        caption();
        SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
    });
    at(stop + 300, [&] {
        caption();
        SetFocus(w.widgets().lstFiles);
        PostMessageW(w.widgets().lstFiles, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    deadline(w, 20000);
    SetEnvironmentVariableA("FAKEUPX_WRITE_PAUSE_MS", "86400000");
    SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
    SetEnvironmentVariableA("FAKEUPX_WRITE_PAUSE_MS", nullptr);
    EXPECT_FALSE(overdue) << "Stop and Esc did not end the run";
    EXPECT_EQ(captions, (std::vector<std::u16string>{u"Stop", u"Stop"}));
    EXPECT_EQ(controls.cmdCompress.caption(), u"Compress");
    wchar_t text[32] = {};
    GetWindowTextW(w.widgets().cmdCompress, text, 32);
    EXPECT_EQ(std::wstring(text), L"Compress");
    EXPECT_NE(controls.rtbLog.text().find(u"Stopped " + platform::fromAnsi(folder / "a.exe") +
                                          u": its packer was ended; 1 file not processed"),
              std::u16string::npos);
    EXPECT_EQ(processesNamed(L"upx-stop.exe"), 0);
}

// After a run each row shows its result: the list draws the mark before
// the row's text and its tool tip gives the row's result.
TEST_F(RunControlTest, RowsShowTheirResults) {
    win32::MainWindow& w = loadedWindow();
    const frmUPXGUI::Controls& controls = w.controls();
    folder.file("a.exe", sample(40000, 3));
    controls.txtUPXSource.setText(platform::fromAnsi(packerPath()));
    controls.lstFiles.addItems({platform::fromAnsi(folder / "a.exe"), platform::fromAnsi(folder / "gone.exe")});
    SendMessageW(w.widgets().cmdCompress, BM_CLICK, 0, 0);
    ASSERT_EQ(controls.lstFiles.rowMark(0), controls::RowMark::Done);
    ASSERT_EQ(controls.lstFiles.rowMark(1), controls::RowMark::Skipped);

    RECT rows[2]{};
    for (int i = 0; i < 2; ++i) SendMessageW(w.widgets().lstFiles, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rows[i]));
    const POINT first{rows[0].right / 2, (rows[0].top + rows[0].bottom) / 2};
    const POINT second{rows[1].right / 2, (rows[1].top + rows[1].bottom) / 2};
    EXPECT_EQ(w.listToolTipAt(first), controls.lstFiles.rowToolTip(0));
    EXPECT_EQ(w.listToolTipAt(second), u"Skipped: file not found");
    EXPECT_EQ(w.listToolTipAt(POINT{5, rows[1].bottom + 40}), u"");

    // The list painted into a bitmap: the mark's colours at the marks'
    // centres.
    controls.lstFiles.setListIndex(-1);
    RECT client{};
    GetClientRect(w.widgets().lstFiles, &client);
    HDC screen = GetDC(w.widgets().lstFiles);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(w.widgets().lstFiles, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    const auto centre = [&](const RECT& r) {
        const int side = std::min<int>(r.bottom - r.top - 2, 14);
        return GetPixel(dc, r.left + 2 + side / 2 - 2, r.top + (r.bottom - r.top) / 2 - 2);
    };
    EXPECT_EQ(centre(rows[0]), RGB(0, 150, 0)) << "no mark for the packed row";
    EXPECT_EQ(centre(rows[1]), RGB(128, 128, 128)) << "no mark for the skipped row";

    // Every result in its own colour, above the mark's sign; the run's
    // clearing takes them all.
    const std::pair<controls::RowMark, COLORREF> marks[] = {
        {controls::RowMark::Refused, RGB(215, 130, 0)},   {controls::RowMark::Failed, RGB(210, 0, 0)},
        {controls::RowMark::Stopped, RGB(40, 60, 180)},   {controls::RowMark::LeftAsItIs, RGB(0, 140, 150)},
        {controls::RowMark::Running, RGB(140, 50, 170)},
    };
    const auto topOfMark = [&](const RECT& r) {
        const int side = std::min<int>(r.bottom - r.top - 2, 14);
        const int y = r.top + (r.bottom - r.top - side) / 2;
        return GetPixel(dc, r.left + 2 + side / 2, y + side * 15 / 100);
    };
    for (const auto& [mark, colour] : marks) {
        controls.lstFiles.setRowResult(1, mark, u"tip");
        SendMessageW(w.widgets().lstFiles, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
        EXPECT_EQ(topOfMark(rows[1]), colour) << "mark " << static_cast<int>(mark);
    }
    controls.lstFiles.clearRowResults();
    SendMessageW(w.widgets().lstFiles, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(topOfMark(rows[0]), GetSysColor(COLOR_WINDOW)) << "a cleared mark is still drawn";
    EXPECT_EQ(topOfMark(rows[1]), GetSysColor(COLOR_WINDOW)) << "a cleared mark is still drawn";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(w.widgets().lstFiles, screen);
}

}  // namespace
}  // namespace morvel::testing
