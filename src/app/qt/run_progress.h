#pragma once
// What the Qt window shows of a run besides the log, and the system's
// double-click time, which tells a double click on Compress from a Stop.
#include <QWidget>

#include "app/controls.h"
#include "app/qt/launcher_entry.h"
#include "app/qt/run_announcement.h"

namespace morvel::qt {

class QtDoubleClickTime final : public controls::DoubleClickTime {
public:
    std::int32_t doubleClickMs() const override;
};

// The file in progress in the window's title ("Morvel - 3 of 60") and the
// share of the files done on the launcher entry; the run's summary line
// said to a screen reader at its end.
class QtRunProgress final : public controls::RunProgress {
public:
    explicit QtRunProgress(QWidget& window) : window_(window), announcement_(new RunAnnouncement(window)) {}
    void fileStarted(std::int32_t file, std::int32_t files, bool failed) override;
    void fileDone(std::int32_t done, std::int32_t files, bool failed) override;
    void runOver(const std::u16string& summary) override;

private:
    QWidget& window_;
    LauncherEntry launcher_;
    RunAnnouncement* announcement_;  // owned by the window
};

}  // namespace morvel::qt
