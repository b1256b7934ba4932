#pragma once
// What ModalDriver and PopupDriver share: a poll every 10 ms from the
// driver's making, a deadline, and the test for being inside the loop of
// the dialog or menu that the code under test opened with exec(), which is
// one event loop more on this thread than when the driver was made. The
// drivers answer only from there; past the deadline they close what is
// open, so that the test goes on and fails with a message instead of
// hanging.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <utility>

namespace morvel::testing {

class LoopDriver {
public:
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;
    virtual ~LoopDriver() = default;

    // Empty once the dialog or menu came, was answered and closed in time;
    // else what went wrong. Ask after the call that opened it has returned.
    QString failure() const {
        if (!failure_.isEmpty()) return failure_;
        if (answers_ == 0) return what_ + QStringLiteral(" never showed");
        return {};
    }
    int answers() const { return answers_; }
    // Done: answered, closed and no longer polling.
    bool done() const { return !poll_.isActive(); }
    // From now on the deadline counts as past, for a test of what the
    // driver does then that need not wait it out.
    void passDeadline() { deadlinePassed_ = true; }

protected:
    // what names the dialog or menu in messages ("the file dialog").
    LoopDriver(QString what, int deadlineMs)
        : what_(std::move(what)), deadlineMs_(deadlineMs), baseLoopLevel_(QThread::currentThread()->loopLevel()) {
        clock_.start();
        QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { tick(); });
        poll_.start(10);
    }

    // Every poll: past the deadline, or looking for something to answer.
    virtual void tick() = 0;

    bool insideItsLoop() const { return QThread::currentThread()->loopLevel() > baseLoopLevel_; }
    // Done: no more polls, and so no deadline.
    void finish() { poll_.stop(); }
    bool pastDeadline() const { return deadlinePassed_ || clock_.elapsed() > deadlineMs_; }
    // The deadline's failure, once; more follows the standard text.
    void failAtDeadline(const QString& more = {}) {
        if (failure_.isEmpty()) {
            failure_ = QStringLiteral("%1 was not answered and closed within %2 s").arg(what_).arg(deadlineMs_ / 1000.0) +
                       more;
        }
    }

    QObject context_;  // owns the connections; gone with the driver
    int answers_ = 0;

private:
    QString what_;
    int deadlineMs_;
    int baseLoopLevel_;
    QElapsedTimer clock_;
    bool deadlinePassed_ = false;
    QTimer poll_;
    QString failure_;
};

}  // namespace morvel::testing
