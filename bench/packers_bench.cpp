// A batch through the window with N packers against `xargs -P N -n 1`
// running the same packer command on copies of the same files, in the same
// run: how close the window comes to the shell's own parallel run, and the
// main thread's own processor time per file, shown and hidden.
//
// Two loads: a stand-in computing ~30 ms a file and one computing ~5 ms
// (FAKEUPX_BUSY_MS, a busy loop: processor time, as the real packer's).
// N is the cores the program may use (MORVEL_BENCH_PACKERS sets another);
// the window's run is given N through the setting, as the submenu gives it.
// MORVEL_BENCH_FILES sets the files per batch (2000), MORVEL_BENCH_ROUNDS the
// rounds whose median ratio is given (3), MORVEL_BENCH_LOAD=30 or 5 runs one
// load only. The window is on the Qt platform in use
// (offscreen by default; bench/packers_bench.sh runs it on Xvfb too).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_event_pump.h"
#include "bench_files.h"
#include "platform/codepage.h"
#include "platform/usable_cores.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using morvel::bench::envNumber;

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Figures {
    double wall = 0, mainCpu = 0;
};

// xargs -P packers -n 1 over the files, the packer's output thrown away as
// a shell user would.
double throughXargs(const std::vector<fs::path>& files, int packers, const fs::path& list) {
    {
        std::ofstream out(list);
        for (const auto& f : files) out << f.string() << '\n';
    }
    const std::string command = "xargs -P " + std::to_string(packers) + " -n 1 " FAKEUPX_PATH " -1 <'" +
                                list.string() + "' >/dev/null 2>&1";
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()), nullptr};
    QElapsedTimer t;
    t.start();
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0) {
        int st;
        waitpid(pid, &st, 0);
    }
    return t.nsecsElapsed() / 1e9;
}

Figures throughWindow(const std::vector<fs::path>& files, int packers, bool shown) {
    morvel::qt::DialogOverrides o;
    o.messageBox = [](const std::u16string&, const std::u16string&, std::uint32_t) {};
    morvel::qt::MainWindow w(o);
    const auto& c = w.controls();
    c.txtUPXSource.setText(morvel::platform::fromAnsi(FAKEUPX_PATH));
    c.cboCompression.setListIndex(0);
    c.cboSilence.setListIndex(0);
    w.logic().lstFiles_ChoosePackers(packers);
    std::vector<std::u16string> rows;
    for (const auto& f : files) rows.push_back(morvel::platform::fromAnsi(f.string()));
    c.lstFiles.addItems(rows);
    if (shown) w.show();
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    Figures f;
    QElapsedTimer t;
    const double cpu0 = threadCpu();
    t.start();
    w.widgets().cmdCompress->click();
    QApplication::processEvents();  // what the run leaves to paint belongs to it
    f.wall = t.nsecsElapsed() / 1e9;
    f.mainCpu = threadCpu() - cpu0;
    if (w.logic().run().packers() != packers)
        std::printf("  (the run was given %d packers, not %d)\n", w.logic().run().packers(), packers);
    return f;
}

void runLoad(const char* busyMs, int files, int packers, int rounds, const fs::path& dir) {
    setenv("FAKEUPX_BUSY_MS", busyMs, 1);
    std::printf("stand-in computing ~%s ms a file, %d files, %d packers, %d rounds:\n", busyMs, files, packers,
                rounds);
    for (const bool shown : {true, false}) {
        // Each round runs xargs and the window back to back, so that both
        // see the same load; the median ratio leaves out a round that a
        // burst of the machine's other work fell on.
        std::vector<double> ratios, cpus;
        for (int round = 0; round < rounds; ++round) {
            // The window's files and xargs's copies are made before either
            // clock, and the disk is settled: the last round's files, just
            // removed, would otherwise be freed (and, on a disk mounted with
            // discard, discarded) while the packers work on the new ones.
            const auto windowFiles = morvel::bench::makeFiles(dir / "window", files);
            const auto copies = morvel::bench::makeFiles(dir / "xargs", files);
            ::sync();
            const double xargs = throughXargs(copies, packers, dir / "list");
            ::sync();  // what xargs's packers freed, settled before the window's turn
            const Figures w = throughWindow(windowFiles, packers, shown);
            ratios.push_back(w.wall / xargs);
            cpus.push_back(1000.0 * w.mainCpu / files);
            std::printf("  window %-6s %7.2f s, xargs -P %d %7.2f s, ratio %.3f; main thread CPU %.3f ms/file\n",
                        shown ? "shown" : "hidden", w.wall, packers, xargs, ratios.back(), cpus.back());
            std::fflush(stdout);
        }
        if (rounds > 1)
            std::printf("  window %-6s median ratio %.3f, main thread CPU %.3f ms/file\n", shown ? "shown" : "hidden",
                        morvel::bench::median(ratios), morvel::bench::median(cpus));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    morvel::qt::QtEventPump pump;
    pump.install();
    const int files = envNumber("MORVEL_BENCH_FILES", 2000);
    const int packers = envNumber("MORVEL_BENCH_PACKERS", morvel::platform::usableCores());
    const int rounds = envNumber("MORVEL_BENCH_ROUNDS", 3);
    const fs::path dir = fs::temp_directory_path() / ("morvel-packers-bench-" + std::to_string(getpid()));
    std::printf("Qt platform: %s, %d cores usable (targets: ratio <= 1.05 at 30 ms, <= 1.10 at 5 ms)\n",
                qPrintable(QGuiApplication::platformName()), morvel::platform::usableCores());
    const std::string load = std::getenv("MORVEL_BENCH_LOAD") ? std::getenv("MORVEL_BENCH_LOAD") : "";
    if (load != "5") runLoad("30", files, packers, rounds, dir);
    if (load != "30") runLoad("5", files, packers, rounds, dir);
    fs::remove_all(dir);
}
