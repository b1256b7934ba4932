#pragma once
// Answers a popup menu that the code under test opens with exec(), from
// inside the menu's own event loop, as ModalDriver does for dialogs: the
// answer runs once the menu is up and this thread runs one event loop more
// than when the driver was made. Past the deadline the driver closes every
// popup, so that the test goes on and fails with a message instead of
// hanging.
#include <QApplication>
#include <QMenu>
#include <QString>

#include <functional>
#include <utility>

#include "loop_driver.h"

namespace morvel::testing {

class PopupDriver final : public LoopDriver {
public:
    // what names the menu in messages; answer must close it (choose an
    // entry, or press Escape) and runs once.
    PopupDriver(QString what, std::function<void(QMenu*)> answer, int deadlineMs = 20000)
        : LoopDriver(std::move(what), deadlineMs), answer_(std::move(answer)) {}

private:
    void tick() override {
        if (pastDeadline()) {
            failAtDeadline();
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (answers_ > 0 || !menu || !menu->isVisible() || !insideItsLoop()) return;
        ++answers_;
        answer_(menu);
    }

    std::function<void(QMenu*)> answer_;
};

}  // namespace morvel::testing
