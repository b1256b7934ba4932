// A run's start clears every row's mark of the last run at once; a run then
// marks each row twice (in progress, then its result); a Stop after the
// first file marks all the rows it did not reach at once. Each on a shown
// list of 100,000 rows (MORVEL_BENCH_ROWS), with the paint that follows,
// medians of MORVEL_BENCH_ROUNDS rounds (5).
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/qt/list_box.h"
#include "bench_files.h"

using morvel::bench::envNumber;
using morvel::bench::median;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = envNumber("MORVEL_BENCH_ROWS", 100000), rounds = envNumber("MORVEL_BENCH_ROUNDS", 5);
    QListWidget widget;
    morvel::qt::QtListBox list(widget);
    list.addItems(std::vector<std::u16string>(static_cast<std::size_t>(rows), u"/some/folder/file.exe"));
    widget.resize(600, 300);
    widget.show();
    QCoreApplication::processEvents();

    std::vector<double> clearMs, markMs, notReachedMs, oneByOneMs;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int row = 0; row < rows; ++row) {
            list.setRowResult(row, morvel::controls::RowMark::Running, u"In progress");
            list.setRowResult(row, morvel::controls::RowMark::LeftAsItIs,
                              u"Left as it is: AlreadyPackedException: already packed by UPX");
        }
        QCoreApplication::processEvents();
        markMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        list.clearRowResults();
        QCoreApplication::processEvents();
        clearMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        list.setRowResult(0, morvel::controls::RowMark::Done, u"Done");
        QCoreApplication::processEvents();
        timer.restart();
        list.setRowResults(1, rows - 1, morvel::controls::RowMark::Skipped, u"Not processed: the run was stopped");
        QCoreApplication::processEvents();
        notReachedMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        list.clearRowResults();
        // The same rows one by one, for comparison.
        list.setRowResult(0, morvel::controls::RowMark::Done, u"Done");
        QCoreApplication::processEvents();
        timer.restart();
        for (int row = 1; row < rows; ++row)
            list.setRowResult(row, morvel::controls::RowMark::Skipped, u"Not processed: the run was stopped");
        QCoreApplication::processEvents();
        oneByOneMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        list.clearRowResults();
    }
    std::printf("%d rows: clearing every mark %.1f ms; marking every row twice %.1f ms (%.2f us a row)\n", rows,
                median(clearMs), median(markMs), 1000 * median(markMs) / rows);
    std::printf("%d rows: marking the rows a stopped run did not reach %.1f ms at once, %.1f ms one by one\n", rows,
                median(notReachedMs), median(oneByOneMs));
    std::printf("figure row_marks_clear_ms=%.1f\nfigure row_marks_mark_all_ms=%.1f\n", median(clearMs), median(markMs));
    std::printf("figure row_marks_not_reached_ms=%.1f\n", median(notReachedMs));
    return 0;
}
