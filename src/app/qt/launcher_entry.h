#pragma once
// The program's entry in the desktop's launcher or task manager, as the
// Unity launcher protocol has it, which KDE Plasma's task manager and
// GNOME's docks read: a signal on the session bus that names the desktop
// entry and carries the progress.
#include <QString>

namespace morvel::qt {

class LauncherEntry {
public:
    // The desktop entry as the launchers know it, and the object path the
    // signals come from, which is the program's own.
    static constexpr char kAppUri[] = "application://morvel.desktop";
    static constexpr char kObjectPath[] = "/org/morvel/Morvel/LauncherEntry";

    // Progress from 0 to 1, shown on the entry.
    void showProgress(double progress);
    // No progress shown.
    void hideProgress();

private:
    // Nothing is sent where no session bus answers; the bus is looked for
    // at the first signal, not when the window is made.
    void update(double progress, bool visible);
    bool shownBefore_ = false;
    bool shown_ = false;  // the latest signal's, and its progress
    double shownProgress_ = 0.0;
};

}  // namespace morvel::qt
