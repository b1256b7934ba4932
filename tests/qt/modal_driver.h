#pragma once
// Answers a modal dialog that the code under test opens with exec(), from
// inside that dialog's own event loop.
//
// exec() shows the dialog, which makes it visible and the active modal
// widget, before it starts the loop that its close ends. Anything that runs
// events during the show can run a poll then; a dialog closed at that point
// hides, its loop starts afterwards and nothing ever ends it. So the answer
// waits until this thread runs one event loop more than when the driver was
// made, is queued with a zero timer from there, and is tried again while the
// dialog stays up a while after an answer. Past the deadline the driver rejects the dialog, so that
// the test goes on and fails with a message instead of hanging.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

#include "loop_driver.h"

namespace morvel::testing {

template <typename Dialog>
class ModalDriver final : public LoopDriver {
public:
    // what names the dialog in messages ("the file dialog"); answer must
    // close it and may run more than once.
    ModalDriver(QString what, std::function<void(Dialog*)> answer, int deadlineMs = 20000)
        : LoopDriver(std::move(what), deadlineMs), answer_(std::move(answer)) {}

private:
    void tick() override {
        if (pastDeadline()) {
            giveUp();
            return;
        }
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || queued_ || !insideItsLoop()) return;
        if (answers_ > 0 && sinceAnswer_.elapsed() < kRetryMs) return;
        queued_ = true;
        QTimer::singleShot(0, &context_, [this, target = QPointer<Dialog>(dialog)] {
            queued_ = false;
            if (!target || !target->isVisible() || !insideItsLoop()) return;
            ++answers_;
            sinceAnswer_.start();
            answer_(target.data());
        });
    }

    // Rejects every dialog in exec(). One already hidden is shown first: its
    // loop ends only when it hides.
    void giveUp() {
        failAtDeadline(QStringLiteral(" (answered %1 times)").arg(answers_));
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (!dialog || !dialog->testAttribute(Qt::WA_ShowModal)) continue;
            if (!dialog->isVisible()) dialog->show();
            dialog->reject();
        }
    }

    static constexpr int kRetryMs = 250;
    std::function<void(Dialog*)> answer_;
    QElapsedTimer sinceAnswer_;
    bool queued_ = false;
};

}  // namespace morvel::testing
