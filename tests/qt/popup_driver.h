#pragma once
// Answers a popup menu that the code under test opens with exec(), from
// inside the menu's own event loop, as ModalDriver does for dialogs: the
// answer runs once the menu is up and this thread runs one event loop more
// than when the driver was made. Past the deadline the driver closes every
// popup, so that the test goes on and fails with a message instead of
// hanging.
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

namespace morvel::testing {

class PopupDriver {
public:
    // what names the menu in messages; answer must close it (choose an
    // entry, or press Escape) and runs once.
    PopupDriver(QString what, std::function<void(QMenu*)> answer, int deadlineMs = 20000)
        : what_(std::move(what)),
          answer_(std::move(answer)),
          deadlineMs_(deadlineMs),
          baseLoopLevel_(QThread::currentThread()->loopLevel()) {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { tick(); });
        poll_.start(10);
    }
    PopupDriver(const PopupDriver&) = delete;
    PopupDriver& operator=(const PopupDriver&) = delete;

    // Empty once the menu came and was answered in time; else what went
    // wrong. Ask after the call that opened the menu has returned.
    QString failure() const {
        if (!failure_.isEmpty()) return failure_;
        if (!answered_) return what_ + QStringLiteral(" never showed");
        return {};
    }

private:
    void tick() {
        if (clock_.elapsed() > deadlineMs_) {
            if (failure_.isEmpty()) {
                failure_ = QStringLiteral("%1 was not answered and closed within %2 s")
                               .arg(what_)
                               .arg(deadlineMs_ / 1000.0);
            }
            while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (answered_ || !menu || !menu->isVisible() || QThread::currentThread()->loopLevel() <= baseLoopLevel_) return;
        answered_ = true;
        answer_(menu);
    }

    QString what_;
    std::function<void(QMenu*)> answer_;
    int deadlineMs_;
    int baseLoopLevel_;
    QElapsedTimer clock_;
    QObject context_;
    QTimer poll_;
    bool answered_ = false;
    QString failure_;
};

}  // namespace morvel::testing
