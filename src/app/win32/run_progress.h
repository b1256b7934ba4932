#pragma once
// What the Win32 window shows of a run besides the log, and the system's
// double-click time, which tells a double click on Compress from a Stop.
#include "app/controls.h"
#include "app/win32/run_announcement.h"
#include "app/win32/taskbar_progress.h"
#include "app/win32/win32_api.h"

namespace morvel::win32 {

class Win32DoubleClickTime final : public controls::DoubleClickTime {
public:
    std::int32_t doubleClickMs() const override { return static_cast<std::int32_t>(GetDoubleClickTime()); }
};

// The file in progress in the window's title ("Morvel - 3 of 60") and the
// share of the files done on the taskbar button, red once a file failed;
// the run's summary line for a screen reader at its end.
class Win32RunProgress final : public controls::RunProgress {
public:
    explicit Win32RunProgress(HWND window) : window_(window), taskbar_(window), announcement_(window) {}
    void fileStarted(std::int32_t file, std::int32_t files, bool failed) override;
    void fileDone(std::int32_t done, std::int32_t files, bool failed) override;
    void runOver(const std::u16string& summary) override;
    TaskbarProgress& taskbar() { return taskbar_; }
    RunAnnouncement& announcement() { return announcement_; }

private:
    HWND window_;
    TaskbarProgress taskbar_;
    RunAnnouncement announcement_;
};

}  // namespace morvel::win32
