// A drop of 100,000 files in 1,000 folders on the file list (subfolders
// on), against `find DIR -type f` on the same tree: the drop as a whole,
// from the drop event the list gets to the list's first paint after it
// (the user sees the new rows then), and its phases one by
// one: the walk, an existence test of every entry found (what a drop costs
// that tests each entry again), the rows going into the list, and the first
// paint. Medians of five rounds.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/qt/main_window.h"
#include "files/modAllFilesInFolders.h"
#include "platform/codepage.h"
#include "settings/modINIHandling.h"

namespace fs = std::filesystem;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double secondsSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Notes when the watched widget first paints.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& widget) : widget_(widget) { widget_.installEventFilter(this); }
    ~FirstPaint() override { widget_.removeEventFilter(this); }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

private:
    QWidget& widget_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const fs::path root = fs::temp_directory_path() / "morvel-drop-bench";
    fs::remove_all(root);
    for (int g = 0; g < 10; ++g)
        for (int d = 0; d < 100; ++d) {
            const fs::path folder = root / ("group" + std::to_string(g)) / ("folder" + std::to_string(d));
            fs::create_directories(folder);
            for (int f = 0; f < 100; ++f) std::ofstream(folder / ("file" + std::to_string(f) + ".exe"));
        }
    const std::u16string dropped = morvel::platform::fromAnsi(root.string());

    std::vector<double> drop, find, walk, tests, rowsIn, paint;
    int rows = 0;
    const int rounds = std::getenv("MORVEL_BENCH_ROUNDS") ? std::max(1, std::atoi(std::getenv("MORVEL_BENCH_ROUNDS"))) : 5;
    for (int round = 0; round < rounds; ++round) {
        {
            morvel::qt::MainWindow w;
            w.controls().chkSubfolders.setValue(1);
            w.show();
            QApplication::processEvents();
            // The drop as the system delivers it: a drop event on the
            // list's viewport carrying the folder's URL, after
            QWidget* viewport = w.widgets().lstFiles->viewport();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(root.string()))});
            // the drag enters and moves first, as the platform delivers it.
            const QPoint at = viewport->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            FirstPaint firstPaint(*viewport);
            QElapsedTimer t;
            t.start();
            QCoreApplication::sendEvent(viewport, &event);
            // A timer wakes the wait, so that a paint that never comes ends
            // it after 60 s.
            QTimer wake;
            wake.start(10);
            while (!firstPaint.painted() && secondsSince(t) < 60)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            drop.push_back(secondsSince(t));
            if (!firstPaint.painted())
                std::printf("(the list did not paint within 60 s of the drop; %d rows)\n",
                            w.controls().lstFiles.listCount());
            rows = w.controls().lstFiles.listCount();
        }
        {
            QElapsedTimer t;
            t.start();
            std::system(("find " + root.string() + " -type f > /dev/null").c_str());
            find.push_back(secondsSince(t));
        }
        {
            morvel::qt::MainWindow w;
            w.show();
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            const auto entries = morvel::modAllFilesInFolders::AllFilesInFolder(dropped, true);
            walk.push_back(secondsSince(t));
            t.start();
            std::size_t found = 0;
            for (const auto& entry : entries) found += morvel::modINIHandling::FileExists(entry) ? 1 : 0;
            tests.push_back(secondsSince(t));
            if (found != entries.size()) std::printf("(%zu of %zu entries failed the test)\n", entries.size() - found, entries.size());
            t.start();
            w.controls().lstFiles.addItems(entries);
            rowsIn.push_back(secondsSince(t));
            t.start();
            QApplication::processEvents();
            paint.push_back(secondsSince(t));
        }
    }
    std::printf("drop of %d files, drop event to first paint: %.3f s; find -type f: %.3f s; ratio %.2f (goal <= 2)\n", rows, median(drop),
                median(find), median(drop) / median(find));
    std::printf("  phases: walk %.3f s, rows into the list %.3f s, first paint %.3f s;\n"
                "  an existence test of every entry (not part of the drop when the walk found it) %.3f s\n",
                median(walk), median(rowsIn), median(paint), median(tests));
    fs::remove_all(root);
}
