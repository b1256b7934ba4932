// The window's paint beat: while busy, an update that comes soon after a
// paint waits for the beat; the end of the busy time paints what waits; and
// when not busy every update paints at once. The file list follows the beat
// with the current row and the results the program sets.
#include <QElapsedTimer>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include "app/qt/list_box.h"
#include "app/qt/paint_beat.h"
#include "shown_row.h"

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

// A shown window with a file list of 200 rows, more than it shows, whose
// beat follows busy.
struct ListWindow {
    ListWindow() {
        w.resize(300, 200);
        auto* layout = new QVBoxLayout(&w);
        layout->addWidget(widget);
        std::vector<std::u16string> rows;
        for (int i = 0; i < 200; ++i) rows.push_back(u"/files/row" + std::u16string(1, char16_t(u'a' + i % 26)));
        list.addItems(rows);
        list.followBeat(beat);
        w.show();
        exposed = QTest::qWaitForWindowExposed(&w);
    }
    QWidget w;
    QListWidget* widget = new QListWidget(&w);
    morvel::qt::QtListBox list{*widget};
    bool busy = false;
    morvel::qt::PaintBeat beat{w, [this] { return busy; }};
    bool exposed = false;

    bool rowInSight(int row) const {
        return widget->viewport()->rect().contains(widget->visualItemRect(widget->item(row)));
    }
    bool showsOnRow(int row, QColor colour = morvel::testing::kDoneGreen) const {
        return morvel::testing::rowShowsColour(*widget, row, colour);
    }
};

}  // namespace

class PaintBeatTest : public QObject {
    Q_OBJECT

private slots:
    void updatesPaintAtOnceWhenNotBusy();
    void busyUpdatesWaitForTheBeat();
    void theEndOfTheBusyTimePaintsWhatWaits();
    void listFollowsTheRowsOfABusyTime();
    void userActsOnTheRowTheProgramSet();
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

// A run's moves and results: the program reads back each row it set at
// once; the list shows the last one in sight, selected alone, and each
// result's mark on its own row, wherever the moves scrolled it.
void PaintBeatTest::listFollowsTheRowsOfABusyTime() {
    ListWindow l;
    QVERIFY2(l.exposed, "the list's window was not shown within 5 s");
    l.busy = true;
    for (int row = 100; row < 140; ++row) {
        l.list.setListIndex(row);
        QCOMPARE(l.list.listIndex(), row);
        l.list.setRowResult(row, morvel::controls::RowMark::Done, u"Done");
    }
    QTRY_VERIFY2_WITH_TIMEOUT(l.widget->currentRow() == 139 && l.rowInSight(139),
                              "the last row set selected and in sight", 5000);
    QCOMPARE(l.list.selectedRows(), std::vector<std::int32_t>{139});
    // Rows the moves scrolled by, still in sight, show their marks (the
    // selected row's mark takes the selection's tint).
    QTRY_VERIFY2_WITH_TIMEOUT(l.showsOnRow(138), "row 138's mark shown", 5000);
    int earliest = 138;
    while (earliest > 100 && l.rowInSight(earliest - 1)) --earliest;
    QVERIFY2(earliest < 138, "only two rows in sight");
    QVERIFY2(l.showsOnRow(earliest), qPrintable(QStringLiteral("no mark on row %1").arg(earliest)));
    QVERIFY(!l.showsOnRow(140));
    // A result on a row in sight, with no move to scroll it, shows too.
    const QColor failedRed(210, 0, 0);
    QVERIFY(!l.showsOnRow(137, failedRed));
    l.list.setRowResult(137, morvel::controls::RowMark::Failed, u"Failed");
    QTRY_VERIFY2_WITH_TIMEOUT(l.showsOnRow(137, failedRed), "row 137's new mark shown", 5000);
    l.busy = false;
    l.beat.catchUp();
    l.list.setListIndex(3);
    QCOMPARE(l.widget->currentRow(), 3);
}

// A key the user presses in a busy time moves on from the row the program
// set last, not from the row the list showed before.
void PaintBeatTest::userActsOnTheRowTheProgramSet() {
    ListWindow l;
    QVERIFY2(l.exposed, "the list's window was not shown within 5 s");
    l.list.setListIndex(0);
    l.busy = true;
    l.list.setListIndex(50);
    QTest::keyClick(l.widget, Qt::Key_Down);
    QCOMPARE(l.list.listIndex(), 51);
    QCOMPARE(l.list.selectedRows(), std::vector<std::int32_t>{51});
}

QTEST_MAIN(PaintBeatTest)
#include "paint_beat_test.moc"
