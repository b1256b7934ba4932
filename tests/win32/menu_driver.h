#pragma once
// Answers a popup menu (TrackPopupMenu) that the code under test opens,
// from inside the menu's own loop, as ModalDriver does for dialogs: a thread
// timer's callback runs from that loop, finds the menu window of this
// thread and hands it to the answer, which posts the keys the user would
// press. Past the deadline it ends the menu, so that the test goes on and
// fails with a message instead of hanging. The deadline is the menu's only:
// once the answered menu has closed the driver is done, and what the chosen
// entry then opens (a dialog, in the same call) has its own driver.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace morvel::testing {

// A menu entry as the user sees it.
struct MenuEntry {
    std::wstring text;
    bool enabled;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

class MenuDriver {
public:
    // answer gets the menu's entries and window; it must close the menu
    // (post keys) and runs once. One driver at a time.
    MenuDriver(std::string what, std::function<void(const std::vector<MenuEntry>&, HWND)> answer,
               DWORD deadlineMs = 60000)
        : what_(std::move(what)), answer_(std::move(answer)), deadlineMs_(deadlineMs), start_(GetTickCount64()) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, &MenuDriver::onTimer);
    }
    ~MenuDriver() {
        if (timer_) KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    // Done: the answered menu has closed.
    bool done() const { return done_; }
    // From now on the deadline counts as past, for a test of what the
    // driver does then that need not wait it out.
    void passDeadline() { deadlinePassed_ = true; }

    std::string failure() const {
        if (!timer_) return "no timer for answering " + what_;
        if (!failure_.empty()) return failure_;
        if (!answered_) return what_ + " never showed";
        return {};
    }

    // The keys that choose entry index of a menu whose entries before it can
    // all be chosen: down to it, then Return.
    static void choose(HWND menu, int index) {
        for (int i = 0; i <= index; ++i) press(menu, VK_DOWN);
        press(menu, VK_RETURN);
    }
    static void dismiss(HWND menu) { press(menu, VK_ESCAPE); }

private:
    static void press(HWND menu, WPARAM key) {
        PostMessageW(menu, WM_KEYDOWN, key, 0);
        PostMessageW(menu, WM_KEYUP, key, 0xC0000000);
    }

    static BOOL CALLBACK findMenu(HWND window, LPARAM found) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32768" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->tick();
    }

    static std::vector<MenuEntry> entriesOf(HMENU menu) {
        std::vector<MenuEntry> entries;
        const int count = GetMenuItemCount(menu);
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            entries.push_back({text, (state & (MF_GRAYED | MF_DISABLED)) == 0});
        }
        return entries;
    }

    void tick() {
        if (done_) return;
        HWND menu = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &MenuDriver::findMenu, reinterpret_cast<LPARAM>(&menu));
        if (answered_ && !menu) {
            done_ = true;
            return;
        }
        if (deadlinePassed_ || GetTickCount64() - start_ > deadlineMs_) {
            if (failure_.empty()) failure_ = what_ + " was not answered and closed within " +
                                             std::to_string(deadlineMs_ / 1000) + " s";
            EndMenu();
            return;
        }
        if (!menu || answered_) return;
        auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
        if (!handle) return;
        answered_ = true;
        answer_(entriesOf(handle), menu);
    }

    static inline MenuDriver* current_ = nullptr;
    std::string what_;
    std::function<void(const std::vector<MenuEntry>&, HWND)> answer_;
    DWORD deadlineMs_;
    ULONGLONG start_;
    UINT_PTR timer_ = 0;
    bool answered_ = false;
    bool done_ = false;
    bool deadlinePassed_ = false;
    std::string failure_;
};

}  // namespace morvel::testing
