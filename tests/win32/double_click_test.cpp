// A double click on Compress as the system delivers it to the push button,
// which has CS_DBLCLKS: button down and up, then WM_LBUTTONDBLCLK and up
// (or Space down and up twice). The second click reaches the logic as a
// second BN_CLICKED; within the system's double-click time after the first,
// by the times of the messages that made them, it is no Stop, later it is.
// The run's first step is slow (a stand-in for a big file's backup holds
// the window's first title change), so a second click queued at once is
// served well after the double-click time. Each case sets the
// double-click time for the whole Wine prefix, so these tests run alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture/clsConsoleCapture.h"
#include "platform/codepage.h"
#include "window_fixture.h"

namespace morvel::testing {
namespace {

std::string packerPath() {
    char full[MAX_PATH] = {};
    const DWORD n = GetFullPathNameA(FAKEUPX_PATH, MAX_PATH, full, nullptr);
    return n > 0 && n < MAX_PATH ? std::string(full, n) : std::string(FAKEUPX_PATH);
}

// The one action a thread timer runs, from the window's message pump.
std::function<void()>* timed = nullptr;
void CALLBACK runTimed(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (timed && *timed) (*timed)();
}

// Holds the thread for a while at the window's first title change, which
// the run makes before its first file.
HWND slowWindow = nullptr;
bool slowed = false;
LRESULT CALLBACK slowFirstStep(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->hwnd == slowWindow && sent->message == WM_SETTEXT && !slowed) {
        slowed = true;
        Sleep(700);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class DoubleClickTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        saved_ = GetDoubleClickTime();
    }
    void TearDown() override {
        SetDoubleClickTime(saved_);
        SetEnvironmentVariableA("FAKEUPX_SLEEP_MS", nullptr);
        timed = nullptr;
        WindowTest::TearDown();
    }
    UINT saved_ = 0;
};

TEST_F(DoubleClickTest, SecondClickWithinTheDoubleClickTimeIsNoStop) {
    struct Case {
        const char* click;
        bool bySpace;
        UINT doubleClickMs;  // the system's setting during the case
        int secondAfterMs;   // the second click's time, -1: right behind the first
        bool stopped;
    };
    const Case cases[] = {
        {"double click", false, 400, -1, false},
        {"Space twice", true, 400, -1, false},
        {"second click after the double-click time", false, 200, 1200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        ASSERT_TRUE(SetDoubleClickTime(c.doubleClickMs));
        win32::MainWindow& w = loadedWindow();
        const frmUPXGUI::Controls& controls = w.controls();
        HWND button = w.widgets().cmdCompress;
        ASSERT_NE(GetClassLongPtrW(button, GCL_STYLE) & CS_DBLCLKS, 0u) << "the button takes double clicks";
        folder.file("a.exe", std::string(40000, 'a'));
        folder.file("b.exe", std::string(40000, 'b'));
        controls.txtUPXSource.setText(platform::fromAnsi(packerPath()));
        controls.lstFiles.addItems({platform::fromAnsi(folder / "a.exe"), platform::fromAnsi(folder / "b.exe")});
        RECT inside{};
        GetClientRect(button, &inside);
        const LPARAM at = MAKELPARAM(inside.right / 2, inside.bottom / 2);
        const auto space = [button](UINT message) {
            PostMessageW(button, message, VK_SPACE, message == WM_KEYUP ? LPARAM(0xC0000001) : LPARAM(1));
        };
        std::function<void()> secondClick = [&, button, at] {
            if (c.bySpace) {
                space(WM_KEYDOWN);
                space(WM_KEYUP);
                return;
            }
            PostMessageW(button, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            PostMessageW(button, WM_LBUTTONUP, 0, at);
        };
        timed = &secondClick;
        if (c.secondAfterMs >= 0) SetTimer(nullptr, 0, static_cast<UINT>(c.secondAfterMs), runTimed);
        slowWindow = w.window();
        slowed = false;
        HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, slowFirstStep, nullptr, GetCurrentThreadId());
        ASSERT_NE(hook, nullptr);

        SetEnvironmentVariableA("FAKEUPX_SLEEP_MS", "1000");
        if (c.bySpace) {
            space(WM_KEYDOWN);
            space(WM_KEYUP);
        } else {
            PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageW(button, WM_LBUTTONUP, 0, at);
        }
        if (c.secondAfterMs < 0) secondClick();
        // The messages are served as the program serves them, the run
        // nested in the first click's; a run still going on after 20 s
        // fails the case and is ended.
        const ULONGLONG deadline = GetTickCount64() + 20000;
        bool overdue = false;
        MSG message{};
        while (controls.rtbLog.text().find(u"Finished all files") == std::u16string::npos) {
            if (GetTickCount64() > deadline) {
                overdue = true;
                if (auto console = w.logic().console()) console->Terminate();
                break;
            }
            if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        timed = nullptr;
        UnhookWindowsHookEx(hook);
        SetEnvironmentVariableA("FAKEUPX_SLEEP_MS", nullptr);
        ASSERT_FALSE(overdue) << "the run did not end within 20 s";
        EXPECT_TRUE(slowed) << "the run did not change the title";
        const std::u16string log = controls.rtbLog.text();
        EXPECT_EQ(log.find(u"Stopped after " + platform::fromAnsi(folder / "a.exe") + u": 1 file not processed") !=
                      std::u16string::npos,
                  c.stopped);
        EXPECT_EQ(controls.lstFiles.rowMark(1), c.stopped ? controls::RowMark::Skipped : controls::RowMark::Done);
        EXPECT_EQ(controls.cmdCompress.caption(), u"Compress");
        window.reset();
    }
}

}  // namespace
}  // namespace morvel::testing
