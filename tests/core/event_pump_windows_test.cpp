// The default event pump on Windows: without a hook of the window's own,
// pumping dispatches the thread's pending window messages.
#include "platform/event_pump.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace morvel::platform {
namespace {

// Shared with the window procedure, which Windows calls without any test object. Each count starts
// by setting it back to 0.
int delivered = 0;

LRESULT CALLBACK countingProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Only the posted test message counts. The messages Windows sends while creating and
    // destroying the window go to the default procedure, whose answers creation depends on.
    if (message == WM_APP) {
        ++delivered;
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// A window that only receives messages; it needs no display.
class MessageWindow {
public:
    MessageWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = countingProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MorvelPumpTest";
        // The result is not checked: when both tests run in one process, the second finds the
        // class already registered, and creating the window works all the same.
        RegisterClassA(&windowClass);
        handle_ = CreateWindowExA(0, "MorvelPumpTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    }
    ~MessageWindow() {
        if (handle_) DestroyWindow(handle_);
    }
    HWND get() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

TEST(EventPump, DefaultDispatchesEveryPendingMessage) {
    setPumpHook({});
    const MessageWindow window;
    ASSERT_NE(window.get(), nullptr) << "cannot make a message window: " << GetLastError();
    struct Case {
        int posted;
        int timeoutMs;
    };
    // Each row needs a single pump call to deliver all that was posted: three messages without
    // waiting, or two already queued when a wait of up to 5000 ms is allowed.
    const Case cases[] = {{0, 0}, {1, 0}, {3, 0}, {2, 5000}};
    for (const Case& c : cases) {
        delivered = 0;
        for (int i = 0; i < c.posted; ++i) ASSERT_TRUE(PostMessageA(window.get(), WM_APP, 0, 0));
        pumpEventsOrWait({}, c.timeoutMs);
        EXPECT_EQ(delivered, c.posted) << c.posted << " posted, wait " << c.timeoutMs;
    }
}

TEST(EventPump, AHookTakesThePlaceOfTheDefault) {
    const MessageWindow window;
    ASSERT_NE(window.get(), nullptr);
    int calls = 0;
    // The hook refers to the local calls, so it must be removed before the test returns. It
    // dispatches nothing, so the message stays queued until the default pump delivers it below.
    setPumpHook([&](std::span<const NativeWaitable>, int) { ++calls; });
    delivered = 0;
    ASSERT_TRUE(PostMessageA(window.get(), WM_APP, 0, 0));
    pumpEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered, 0);
    setPumpHook({});
    pumpEvents();
    EXPECT_EQ(delivered, 1);
}

}  // namespace
}  // namespace morvel::platform
