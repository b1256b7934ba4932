// A batch through the window against the stand-in packer run directly on the
// same files, one after another, in the same process: what the window adds
// to the wall time of a batch, and its own processor time per file beside
// the packer's.
//
// Two loads: a stand-in that computes for ~30 ms per file (FAKEUPX_BUSY_MS,
// about what the real packer takes on a small binary), and one that does
// next to nothing, which shows the window's cost per file on its own.
// The window is shown on the Qt platform in use (offscreen by default; run
// under an X server with QT_QPA_PLATFORM=xcb, see bench/batch_bench.sh) and
// hidden. Rounds alternate the ways, and medians are printed, so that a busy
// moment of the machine does not decide. MORVEL_BENCH_ROUNDS sets the number
// of rounds (5), MORVEL_BENCH_FILES the files per batch (60), and
// MORVEL_BENCH_LOAD=busy or idle runs only one of the two stand-ins (a long
// list shows what each file costs as the list grows). MORVEL_BENCH_WINDOW=
// shown or hidden measures the window only that way (for a profile of one
// way), and MORVEL_BENCH_PAINTS=1 prints how many paint events each kind of
// widget got in each of the shown window's batches.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"
#include "platform/codepage.h"
#include "bench_files.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using morvel::bench::makeFiles;
using morvel::bench::median;

using morvel::bench::envNumber;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
double cpuOf(int who) {
    rusage u{};
    getrusage(who, &u);
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

// Wall time, this process's processor time (every thread, Qt's own too),
// and the processor time of the packers it waited for.
struct Figures {
    double wall = 0, own = 0, packer = 0;
};

Figures measure(const std::function<void()>& work) {
    const double own0 = cpuOf(RUSAGE_SELF), packer0 = cpuOf(RUSAGE_CHILDREN);
    QElapsedTimer t;
    t.start();
    work();
    Figures f;
    f.wall = t.nsecsElapsed() / 1e9;
    f.own = cpuOf(RUSAGE_SELF) - own0;
    f.packer = cpuOf(RUSAGE_CHILDREN) - packer0;
    return f;
}

// Paint events per widget kind, counted while installed.
class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    void print(int files) const {
        std::printf("  paints in the shown window's batch of %d files:", files);
        for (auto it = counts_.begin(); it != counts_.end(); ++it) std::printf(" %s %d,", qPrintable(it.key()), it.value());
        std::printf("\n");
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QString name = QString::fromLatin1(watched->metaObject()->className());
            if (!watched->objectName().isEmpty()) name += QLatin1Char('/') + watched->objectName();
            ++counts_[name];
        }
        return false;
    }

private:
    QMap<QString, int> counts_;
};

// The packer as a shell loop runs it, its output thrown away.
void direct(const std::vector<fs::path>& files) {
    for (const auto& f : files) {
        std::string file = f.string();
        char* argv[] = {const_cast<char*>(FAKEUPX_PATH), const_cast<char*>("-1"), file.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        if (posix_spawn(&pid, FAKEUPX_PATH, &actions, nullptr, argv, environ) == 0) {
            int st;
            waitpid(pid, &st, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
}

Figures throughWindow(const std::vector<fs::path>& files, bool shown) {
    morvel::qt::DialogOverrides o;
    o.messageBox = [](const std::u16string&, const std::u16string&, std::uint32_t) {};
    morvel::qt::MainWindow w(o);
    const auto& c = w.controls();
    c.txtUPXSource.setText(morvel::platform::fromAnsi(FAKEUPX_PATH));
    c.cboCompression.setListIndex(0);
    c.cboSilence.setListIndex(0);
    std::vector<std::u16string> rows;
    for (const auto& f : files) rows.push_back(morvel::platform::fromAnsi(f.string()));
    c.lstFiles.addItems(rows);
    if (shown) w.show();
    // Settled before the clock starts: shown, painted, nothing pending.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    std::unique_ptr<PaintCounter> paints;
    if (shown && std::getenv("MORVEL_BENCH_PAINTS")) paints = std::make_unique<PaintCounter>();
    // The button, as the user presses it.
    Figures f = measure([&] { w.widgets().cmdCompress->click(); });
    // What a run leaves to paint belongs to it.
    const Figures rest = measure([] { QApplication::processEvents(); });
    f.wall += rest.wall;
    f.own += rest.own;
    if (paints) paints->print(static_cast<int>(files.size()));
    return f;
}

struct Series {
    std::vector<double> wallOverheadPct, wallPerFileMs, ownPerFileMs, ownToPacker;
    void add(const Figures& window, const Figures& base, int files) {
        wallOverheadPct.push_back(100.0 * (window.wall - base.wall) / base.wall);
        wallPerFileMs.push_back(1000.0 * (window.wall - base.wall) / files);
        ownPerFileMs.push_back(1000.0 * window.own / files);
        ownToPacker.push_back(window.packer > 0 ? 100.0 * window.own / window.packer : 0);
    }
};

void runLoad(const char* title, const char* busyMs, int files, int rounds, const fs::path& dir) {
    const std::string ways = std::getenv("MORVEL_BENCH_WINDOW") ? std::getenv("MORVEL_BENCH_WINDOW") : "";
    setenv("FAKEUPX_BUSY_MS", busyMs, 1);
    Series shown, hidden;
    std::vector<double> directWall, directOwn, directPacker;
    for (int round = 0; round < rounds; ++round) {
        // The files are made before the clock starts.
        auto batch = [&](bool show) {
            const auto list = makeFiles(dir, files);
            return throughWindow(list, show);
        };
        const auto baseOnly = [&] {
            const auto list = makeFiles(dir, files);
            return measure([&] { direct(list); });
        };
        const Figures d = baseOnly();
        directWall.push_back(d.wall);
        directOwn.push_back(1000.0 * d.own / files);
        directPacker.push_back(1000.0 * d.packer / files);
        if (ways != "hidden") shown.add(batch(true), d, files);
        const Figures d2 = baseOnly();
        if (ways != "shown") hidden.add(batch(false), d2, files);
    }
    std::printf("%s, %d files, %d rounds (medians):\n", title, files, rounds);
    std::printf("  stand-in run directly: %.3f s; packer CPU %.2f ms/file; the loop's own CPU %.3f ms/file\n",
                median(directWall), median(directPacker), median(directOwn));
    auto line = [](const char* how, const Series& s) {
        std::printf("  window %-7s wall overhead %+6.2f %% (%+.3f ms/file), own CPU %.3f ms/file = %.2f %% of the packer's\n",
                    how, median(s.wallOverheadPct), median(s.wallPerFileMs), median(s.ownPerFileMs),
                    median(s.ownToPacker));
    };
    if (ways != "hidden") line("shown:", shown);
    if (ways != "shown") line("hidden:", hidden);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    morvel::qt::QtEventPump pump;
    pump.install();
    const int files = envNumber("MORVEL_BENCH_FILES", 60);
    const int rounds = envNumber("MORVEL_BENCH_ROUNDS", 5);
    const fs::path dir = fs::temp_directory_path() / ("morvel-batch-bench-" + std::to_string(getpid()));
    std::printf("Qt platform: %s (goals: wall overhead <= 1 %%, own CPU <= 2 %% of the packer's)\n",
                qPrintable(QGuiApplication::platformName()));
    const std::string load = std::getenv("MORVEL_BENCH_LOAD") ? std::getenv("MORVEL_BENCH_LOAD") : "";
    if (load != "idle") runLoad("stand-in computing ~30 ms per file", "30", files, rounds, dir);
    if (load != "busy") runLoad("stand-in doing next to nothing", "0", files, rounds, dir);
    fs::remove_all(dir);
}
