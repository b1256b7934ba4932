#pragma once
// The end of a run told to a screen reader: Qt 6.4 has no call to announce
// a text. An invisible object of the notification role takes the run's
// summary line as its name and is shown, which the accessibility bridge
// sends on as the object showing; Orca speaks a notification's name when it
// shows, wherever the keyboard focus is. An alert event on it follows, for
// bridges and readers that listen for those.
#include <QString>
#include <QWidget>

namespace morvel::qt {

class RunAnnouncement final : public QWidget {
public:
    explicit RunAnnouncement(QWidget& window);

    // Says text; an empty text says nothing.
    void announce(const QString& text);
    // Out of the accessible tree until the next announcement (a run starts).
    void withdraw();
};

}  // namespace morvel::qt
