#pragma once
// The end of a run told to a screen reader: the run's summary line as a
// UI Automation notification where the system has that (Windows 10 1709 and
// later), else as an MSAA alert whose object is named by the summary.
#include <string>

#include "app/win32/win32_api.h"

namespace morvel::win32 {

class ControlAccessible;

class RunAnnouncement {
public:
    // The object id of the alert in the window's WM_GETOBJECT.
    static constexpr LONG kAlertObjectId = 1;

    explicit RunAnnouncement(HWND window) : window_(window) {}
    ~RunAnnouncement();
    RunAnnouncement(const RunAnnouncement&) = delete;
    RunAnnouncement& operator=(const RunAnnouncement&) = delete;

    void announce(const std::u16string& summary);
    // The window's WM_GETOBJECT: the alert's object for its id, else 0 (the
    // window's default answer applies).
    LRESULT answer(WPARAM wParam, LPARAM lParam);
    // Whether announce goes through UI Automation on this system.
    static bool systemHasNotifications();

private:
    HWND window_;
    ControlAccessible* alert_ = nullptr;
};

}  // namespace morvel::win32
