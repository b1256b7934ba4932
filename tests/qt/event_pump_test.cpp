// The Qt event pump as the console capture uses it: it wakes for a ready
// descriptor, a child's end, a window event or the time limit, and sleeps
// otherwise.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cstring>
#include <thread>

#include "app/qt/qt_event_pump.h"

using morvel::platform::NativeWaitable;

namespace {

// A pipe whose two ends close with it.
struct TestPipe {
    TestPipe() { QVERIFY(::pipe2(fds, O_CLOEXEC) == 0); }
    ~TestPipe() {
        closeWrite();
        if (fds[0] >= 0) ::close(fds[0]);
    }
    void write(const char* s) const { QVERIFY(::write(fds[1], s, std::strlen(s)) > 0); }
    void closeWrite() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
    NativeWaitable readEnd() const { return fds[0]; }
    int fds[2] = {-1, -1};
};

// The number of pump calls that a loop of calls with the given wait makes
// in about 200 ms. A pump that sleeps makes a handful; one that spins makes
// thousands.
int callsIn200ms(morvel::qt::QtEventPump& pump, std::span<const NativeWaitable> fds, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    int calls = 0;
    while (clock.elapsed() < 200) {
        pump.pump(fds, timeoutMs);
        ++calls;
    }
    return calls;
}

}  // namespace

class EventPumpTest : public QObject {
    Q_OBJECT

private slots:
    void noWaitRunsPendingEvents();
    void wakesWhenTheDescriptorBecomesReady();
    void wakesWhenAChildEnds();
    void wakesForAWindowEvent();
    void sleepsWhileNothingHappens();
    void endOfFileDoesNotKeepItAwakeLater();
    void nestedWaitLeavesTheOuterOne();
    void anEventLoopOfItsOwnDoesNotSpinOnUnreadData();
    void installedAsThePlatformHook();
};

void EventPumpTest::noWaitRunsPendingEvents() {
    morvel::qt::QtEventPump pump;
    bool ran = false;
    QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
    pump.pump({}, 0);
    QVERIFY(ran);
}

// A write during a long wait ends the wait; the limit is far away.
void EventPumpTest::wakesWhenTheDescriptorBecomesReady() {
    morvel::qt::QtEventPump pump;
    TestPipe pipe;
    const std::array<NativeWaitable, 1> fds{pipe.readEnd()};
    for (int round = 0; round < 3; ++round) {  // the kept notifier wakes every time
        std::thread writer([&pipe] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            pipe.write("x");
        });
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            pump.pump(fds, 20000);
            int available = 0;
            QVERIFY(::ioctl(pipe.readEnd(), FIONREAD, &available) == 0);
            if (available > 0) break;
        }
        writer.join();
        QVERIFY2(clock.elapsed() < 10000, "woke only at the limit");
        char c;
        QCOMPARE(::read(pipe.fds[0], &c, 1), ssize_t(1));
    }
}

// A pidfd turns readable when its child ends.
void EventPumpTest::wakesWhenAChildEnds() {
    morvel::qt::QtEventPump pump;
    const pid_t child = ::fork();
    if (child == 0) {
        ::usleep(50000);
        ::_exit(0);
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    QVERIFY(pidfd >= 0);
    const std::array<NativeWaitable, 1> fds{pidfd};
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool ended = false;
    while (!ended && clock.elapsed() < 20000) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended) pump.pump(fds, 20000);
    }
    ::close(pidfd);
    if (!ended) ::kill(child, SIGKILL), ::waitpid(child, nullptr, 0);
    QVERIFY2(ended, "the child's end was not seen within 20 s");
    QVERIFY2(clock.elapsed() < 10000, "woke only at the limit");
    QVERIFY(WIFEXITED(status));
}

// Anything the window has to do ends the wait and is done in it.
void EventPumpTest::wakesForAWindowEvent() {
    morvel::qt::QtEventPump pump;
    TestPipe pipe;
    const std::array<NativeWaitable, 1> fds{pipe.readEnd()};
    bool fired = false;
    QTimer::singleShot(30, this, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    while (!fired && clock.elapsed() < 20000) pump.pump(fds, 20000);
    QVERIFY2(fired, "the 30 ms timer did not fire within 20 s");
    QVERIFY2(clock.elapsed() < 10000, "woke only at the limit");
}

// Nothing ready: each call waits its limit out instead of returning at
// once.
void EventPumpTest::sleepsWhileNothingHappens() {
    morvel::qt::QtEventPump pump;
    TestPipe pipe;
    const std::array<NativeWaitable, 1> fds{pipe.readEnd()};
    const int calls = callsIn200ms(pump, fds, 20);
    QVERIFY2(calls < 100, qPrintable(QString::number(calls)));
    QVERIFY(calls >= 1);
}

// A pipe at end of file is always readable: the pump returns at once while
// it is waited on, and once the wait moves to other descriptors it no
// longer wakes the program.
void EventPumpTest::endOfFileDoesNotKeepItAwakeLater() {
    morvel::qt::QtEventPump pump;
    TestPipe finished;
    finished.closeWrite();
    const std::array<NativeWaitable, 1> atEnd{finished.readEnd()};
    QElapsedTimer clock;
    clock.start();
    pump.pump(atEnd, 20000);
    QVERIFY2(clock.elapsed() < 10000, "end of file did not wake it");

    TestPipe quiet;
    const std::array<NativeWaitable, 1> other{quiet.readEnd()};
    int calls = callsIn200ms(pump, other, 20);
    QVERIFY2(calls < 100, qPrintable(QString::number(calls)));
    // Without any descriptor, the same.
    calls = callsIn200ms(pump, {}, 20);
    QVERIFY2(calls < 100, qPrintable(QString::number(calls)));
}

// A handler run inside the wait may wait itself (a second run): both waits
// wake for their own descriptors.
void EventPumpTest::nestedWaitLeavesTheOuterOne() {
    morvel::qt::QtEventPump pump;
    TestPipe outer, inner;
    const std::array<NativeWaitable, 1> outerFds{outer.readEnd()};
    const std::array<NativeWaitable, 1> innerFds{inner.readEnd()};
    bool innerWoke = false;
    QTimer::singleShot(10, this, [&] {
        std::thread writer([&inner] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            inner.write("i");
        });
        QElapsedTimer clock;
        clock.start();
        int available = 0;
        while (available == 0 && clock.elapsed() < 20000) {
            pump.pump(innerFds, 20000);
            ::ioctl(inner.readEnd(), FIONREAD, &available);
        }
        writer.join();
        innerWoke = clock.elapsed() < 10000;
    });
    QElapsedTimer clock;
    clock.start();
    while (!innerWoke && clock.elapsed() < 20000) pump.pump(outerFds, 20000);
    QVERIFY2(innerWoke, "the inner wait did not wake for its descriptor within 10 s");

    std::thread writer([&outer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        outer.write("o");
    });
    clock.restart();
    int available = 0;
    while (available == 0 && clock.elapsed() < 20000) {
        pump.pump(outerFds, 20000);
        ::ioctl(outer.readEnd(), FIONREAD, &available);
    }
    writer.join();
    QVERIFY2(clock.elapsed() < 10000, "the outer wait no longer wakes");
}

// A handler may run an event loop of its own (a modal dialog) between two
// waits of a run, while output waits unread in the pipe: that loop sleeps,
// and the next wait still wakes for the output.
void EventPumpTest::anEventLoopOfItsOwnDoesNotSpinOnUnreadData() {
    morvel::qt::QtEventPump pump;
    TestPipe pipe;
    const std::array<NativeWaitable, 1> fds{pipe.readEnd()};
    pipe.write("unread");
    pump.pump(fds, 20000);

    int passes = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const auto counting = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [&passes] { ++passes; });
    QEventLoop dialogLoop;
    QTimer::singleShot(200, &dialogLoop, &QEventLoop::quit);
    dialogLoop.exec();
    disconnect(counting);
    QVERIFY2(passes < 100, qPrintable(QString::number(passes) + " passes in 200 ms"));

    QElapsedTimer clock;
    clock.start();
    pump.pump(fds, 20000);
    QVERIFY2(clock.elapsed() < 10000, "the next wait did not wake for the unread data");
}

void EventPumpTest::installedAsThePlatformHook() {
    bool ran = false;
    {
        morvel::qt::QtEventPump pump;
        pump.install();
        QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
        morvel::platform::pumpEvents();
        QVERIFY(ran);
    }
    // Gone with the pump: the default pump has no window events.
    ran = false;
    QMetaObject::invokeMethod(this, [&ran] { ran = true; }, Qt::QueuedConnection);
    morvel::platform::pumpEvents();
    QVERIFY(!ran);
    QCoreApplication::processEvents();
}

QTEST_MAIN(EventPumpTest)
#include "event_pump_test.moc"
