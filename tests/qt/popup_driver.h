#pragma once
// Answers a popup menu that the code under test opens with exec(), from
// inside the menu's own event loop, as ModalDriver does for dialogs: the
// answer runs once the menu is up and this thread runs one event loop more
// than when the driver was made. Past the deadline the driver closes every
// popup, so that the test goes on and fails with a message instead of
// hanging. The deadline is the menu's only: once the answered menu has
// closed the driver is done, and what the chosen entry then opens (a
// dialog, in the same event) has its own driver.
#include <QApplication>
#include <QMenu>
#include <QPointer>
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
        if (answers_ > 0 && (!answered_ || !answered_->isVisible())) {
            finish();
            return;
        }
        if (pastDeadline()) {
            failAtDeadline();
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (answers_ > 0 || !menu || !menu->isVisible() || !insideItsLoop()) return;
        ++answers_;
        answered_ = menu;
        answer_(menu);
    }

    std::function<void(QMenu*)> answer_;
    QPointer<QMenu> answered_;
};

}  // namespace morvel::testing
