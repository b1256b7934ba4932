// The window's paint beat: while busy, an update that comes soon after a
// paint waits for the beat; the end of the busy time paints what waits; and
// when not busy every update paints at once.
#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>

#include "app/qt/paint_beat.h"

namespace {

class CountingWindow final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::black);
    }
};

// Runs events until the window has been painted more than `after` times,
// 10 s at most.
bool paintedAfter(CountingWindow& w, int after) {
    QElapsedTimer clock;
    clock.start();
    while (w.paints <= after && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return w.paints > after;
}

// A shown window painted once, whose beat follows busy.
struct BeatWindow {
    BeatWindow() {
        w.show();
        painted = paintedAfter(w, 0);
    }
    CountingWindow w;
    bool busy = false;
    morvel::qt::PaintBeat beat{w, [this] { return busy; }};
    bool painted = false;
};

}  // namespace

class PaintBeatTest : public QObject {
    Q_OBJECT

private slots:
    void updatesPaintAtOnceWhenNotBusy();
    void busyUpdatesWaitForTheBeat();
    void theEndOfTheBusyTimePaintsWhatWaits();
};

void PaintBeatTest::updatesPaintAtOnceWhenNotBusy() {
    BeatWindow b;
    QVERIFY2(b.painted, "the shown window was not painted within 10 s");
    CountingWindow& w = b.w;
    for (int i = 0; i < 3; ++i) {
        const int before = w.paints;
        w.update();
        QVERIFY2(paintedAfter(w, before), "an update was not painted within 10 s");
    }
}

void PaintBeatTest::busyUpdatesWaitForTheBeat() {
    BeatWindow b;
    QVERIFY2(b.painted, "the shown window was not painted within 10 s");
    CountingWindow& w = b.w;
    b.busy = true;
    // Many updates in a row are painted by the beat, a few at most.
    QElapsedTimer clock;
    clock.start();
    const int before = w.paints;
    int updates = 0;
    while (clock.elapsed() < 300) {
        w.update();
        ++updates;
        QCoreApplication::processEvents();
    }
    QVERIFY2(paintedAfter(w, before), "no beat painted the updates within 10 s");
    QVERIFY2(w.paints - before < updates / 2,
             qPrintable(QStringLiteral("%1 paints for %2 updates").arg(w.paints - before).arg(updates)));
}

void PaintBeatTest::theEndOfTheBusyTimePaintsWhatWaits() {
    BeatWindow b;
    QVERIFY2(b.painted, "the shown window was not painted within 10 s");
    CountingWindow& w = b.w;
    b.busy = true;
    QElapsedTimer sincePaint;
    sincePaint.start();
    const int before = w.paints;
    w.update();
    QCoreApplication::processEvents();
    // Held only if this came before the beat was due; a slow machine may
    // have let the beat pass already.
    if (sincePaint.elapsed() < morvel::qt::PaintBeat::kBeatMs / 2) QCOMPARE(w.paints, before);
    b.busy = false;
    b.beat.catchUp();
    QVERIFY2(paintedAfter(w, before), "what waited was not painted within 10 s of the end");
}

QTEST_MAIN(PaintBeatTest)
#include "paint_beat_test.moc"
