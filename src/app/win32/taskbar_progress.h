#pragma once
// The window's taskbar button shows the run's progress, through the shell's
// ITaskbarList3. The button exists only once the shell has sent the window
// its registered "TaskbarButtonCreated" message; the interface is made then
// (again when a restarted shell sends it anew), and what the run showed so
// far is shown on the new button.
#include "app/win32/win32_api.h"
// After windows.h, which it needs.
#include <shobjidl.h>

namespace morvel::win32 {

class TaskbarProgress {
public:
    explicit TaskbarProgress(HWND window) : window_(window) {}
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    // The message the shell sends each window once its taskbar button exists.
    static UINT buttonCreatedMessage();
    void buttonCreated();

    // done of total, in the error colour once a file has failed.
    void show(ULONGLONG done, ULONGLONG total, bool failed);
    void hide();

    // For tests: what makes the taskbar's interface in place of the shell
    // (it hands over one reference); null for the shell's own again.
    using Maker = ITaskbarList3* (*)();
    static void setMakerForTesting(Maker maker);

private:
    void apply();

    HWND window_;
    ITaskbarList3* taskbar_ = nullptr;
    bool shown_ = false;
    ULONGLONG done_ = 0, total_ = 0;
    bool failed_ = false;
};

}  // namespace morvel::win32
