#pragma once
// Answers a modal dialog (a message box, the file dialog) that the code under
// test opens, from inside the dialog's own message loop.
//
// A thread timer's callback runs only from DispatchMessage, so while the
// test's thread sits in MessageBoxW or GetOpenFileNameW it runs from the
// dialog's loop. It looks for a visible, enabled dialog of this thread and
// answers it; the answer posts its command, which that loop then handles.
// It tries again while the dialog stays up a while after an answer. Past
// the deadline it cancels every dialog of the thread, so that the test goes
// on and fails with a message instead of hanging. The deadline is for a
// hang only, with room for a Wine slowed by a machine busy compiling (two
// file dialogs took 10 s there).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace morvel::testing {

class ModalDriver {
public:
    // what names the dialog in messages ("the file dialog"); answer must
    // close the dialog it gets (post it a command) and may run more than
    // once. One driver at a time.
    ModalDriver(std::string what, std::function<void(HWND)> answer, DWORD deadlineMs = 60000)
        : what_(std::move(what)), answer_(std::move(answer)), deadlineMs_(deadlineMs), start_(GetTickCount64()) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, &ModalDriver::onTimer);
    }
    ~ModalDriver() {
        if (timer_) KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Empty once the dialog came and was answered in time; else what went
    // wrong. Ask after the call that opened the dialog has returned.
    std::string failure() const {
        if (!timer_) return "no timer for answering " + what_ + ": error " + std::to_string(GetLastError());
        if (!failure_.empty()) return failure_;
        if (answers_ == 0) return what_ + " never showed";
        return {};
    }
    int answers() const { return answers_; }

private:
    // Named, not a lambda: the 32-bit build needs a stdcall function.
    static BOOL CALLBACK findDialog(HWND window, LPARAM found) {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static HWND dialogOfThisThread() {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &ModalDriver::findDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD) {
        if (current_) current_->tick();
    }

    void tick() {
        const HWND dialog = dialogOfThisThread();
        if (GetTickCount64() - start_ > deadlineMs_) {
            if (failure_.empty()) {
                failure_ = what_ + " was not answered and closed within " + std::to_string(deadlineMs_ / 1000) +
                           " s (answered " + std::to_string(answers_) + " times)";
            }
            if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (!dialog || !IsWindowEnabled(dialog)) return;
        const ULONGLONG now = GetTickCount64();
        if (answers_ > 0 && now - lastAnswer_ < kRetryMs) return;
        ++answers_;
        lastAnswer_ = now;
        answer_(dialog);
    }

    static constexpr ULONGLONG kRetryMs = 250;
    static inline ModalDriver* current_ = nullptr;
    std::string what_;
    std::function<void(HWND)> answer_;
    DWORD deadlineMs_;
    ULONGLONG start_;
    UINT_PTR timer_ = 0;
    ULONGLONG lastAnswer_ = 0;
    int answers_ = 0;
    std::string failure_;
};

}  // namespace morvel::testing
